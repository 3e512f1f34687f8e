#include "gui/panels/results_panel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>

#include "app/clicks/list_clicks.h"
#include "app/state/app_state.h"
#include "gui/base/file_dialogs.h"
#include "gui/base/qt_text.h"
#include "gui/base/run_on_ui_thread.h"
#include "gui/lists/query_table_model.h"
#include "gui/lists/query_view_model.h"
#include "gui/ports/qt_message_port.h"
#include "lists/result_kind.h"

namespace cheyu {
namespace {

// The entries of 显示 after "全部", in this order.
constexpr ResultKind kShown[] = {ResultKind::Available, ResultKind::Occupied, ResultKind::Overdue,
                                 ResultKind::NoResult};
// The entries of 排序, in this order; the header columns are entries 1 to 3.
constexpr ViewOrder kOrders[] = {ViewOrder::List, ViewOrder::Id,     ViewOrder::Plate,
                                 ViewOrder::Note, ViewOrder::Status, ViewOrder::Score};
// 显示's entry "收藏", after the results: only the starred rows.
constexpr int kStarredEntry = 5;
// 排序's entry "靓号分", also the header's column 3.
constexpr int kScoreEntry = 5;

}  // namespace

ResultsPanel::ResultsPanel(const Widgets& widgets, QueryTableModel* source, AppState& state)
    : QObject(widgets.owner),
      widgets_(widgets),
      state_(state),
      progress_(state.queryState(), clock_),
      messages_(std::make_shared<QtMessagePort>(widgets.owner)) {
  QTableView* list = widgets.list;
  viewModel_ = new QueryViewModel(source, state.queries(), this);
  list->setModel(viewModel_);
  QHeaderView* header = list->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  connect(header, &QHeaderView::sectionClicked, this, &ResultsPanel::HeaderClicked);

  QComboBox* show = widgets.show;
  for (const char* item : {"全部", "可用", "占用", "逾期", "未得结果", "收藏"}) {
    show->addItem(Ui(item));
  }
  show->setToolTip(
      Ui("只改变列表显示哪些行。勾选、颜色、菜单命令和导出都作用于真实的行："
         "删除选中会删除所有勾选的行，无论是否显示。"));
  QComboBox* order = widgets.order;
  for (const char* item : {"列表顺序", "Id", "号牌", "投放日期", "状态", "靓号分"}) {
    order->addItem(Ui(item));
  }
  order->setToolTip(Ui("点击列表的列标题也可排序，再点一次反向"));
  connect(show, &QComboBox::currentIndexChanged, this, [this] { ApplySelectors(); });
  connect(order, &QComboBox::currentIndexChanged, this, [this] {
    descending_ = false;
    ApplySelectors();
  });

  chooseFile_ = [this]() -> std::optional<QString> {
    QString name = QFileDialog::getSaveFileName(widgets_.owner, Ui("导出为表格(CSV)"), {},
                                                Ui("表格文件（*.csv） (*.csv)"));
    if (name.isEmpty()) return std::nullopt;
    return name;
  };

  // The 靓号分 order reads the scores last published; newer ones rebuild it.
  scores_ = state.rowScores().Published();
  viewModel_->SetMarksSource([this] {
    return ViewMarks{
        *scores_, [this](std::string_view plate) { return state_.shortlist().IsStarred(plate); }};
  });
  QPointer<ResultsPanel> self(this);
  state.rowScores().OnScored(
      [self] { QueueOnUiThread(self, [](ResultsPanel& panel) { panel.ScoresPublished(); }); });
  state.queries().AddObserver(this);
  connect(&paint_, &QTimer::timeout, this, &ResultsPanel::Paint);
  paint_.start(kPaintMs);
  Paint();
}

ResultsPanel::~ResultsPanel() {
  state_.rowScores().OnScored({});
  state_.queries().RemoveObserver(this);
}

void ResultsPanel::ScoresPublished() {
  scores_ = state_.rowScores().Published();
  if (viewModel_->Choice().order == ViewOrder::Score) viewModel_->RefreshNow();
}

void ResultsPanel::StarsChanged() {
  if (viewModel_->Choice().starredOnly) viewModel_->RefreshNow();
}

void ResultsPanel::ListChanged(const ListChange&) { listChanged_ = true; }

void ResultsPanel::Paint() {
  if (listChanged_.exchange(false)) counts_ = CountResults(state_.queries());
  progress_.Update();
  // The counts line also says when the run waits for a service, which no row change tells.
  QString counts = ToQString(CountsLine(counts_, progress_.Run()));
  if (counts != countsShown_) {
    countsShown_ = counts;
    widgets_.counts->setText(counts);
  }
  widgets_.progressBar->setValue(progress_.Percent());
  widgets_.progressText->setText(ToQString(progress_.Line()));
}

void ResultsPanel::HeaderClicked(int column) {
  const int entry = column < 3 ? column + 1 : kScoreEntry;  // Id, 号牌, 投放日期, 靓号分
  if (column < 0 || column > 3) return;
  bool again = widgets_.order->currentIndex() == entry;
  {
    QSignalBlocker block(widgets_.order);
    widgets_.order->setCurrentIndex(entry);
  }
  descending_ = again ? !descending_ : false;
  ApplySelectors();
}

void ResultsPanel::ApplySelectors() {
  ViewChoice choice;
  choice.order = kOrders[std::max(0, widgets_.order->currentIndex())];
  choice.descending = descending_;
  if (int s = widgets_.show->currentIndex(); s == kStarredEntry) {
    choice.starredOnly = true;
  } else if (s > 0) {
    choice.only = kShown[s - 1];
  }
  viewModel_->SetChoice(choice);
  QHeaderView* header = widgets_.list->horizontalHeader();
  const int entry = widgets_.order->currentIndex();
  const int column = entry == kScoreEntry ? 3 : entry - 1;
  header->setSortIndicatorShown(column >= 0 && column <= 3);
  if (column >= 0 && column <= 3) {
    header->setSortIndicator(column, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
}

void ResultsPanel::ExportTable() {
  std::optional<QString> name = chooseFile_();
  if (!name) return;
  TableExportClick(state_, ToPath(*name), messages_);
}

}  // namespace cheyu
