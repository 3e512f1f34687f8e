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
// The data of the history's entries of 显示, and of 收藏.
constexpr int kNewTodayEntry = 1;
constexpr int kGoneEntry = 2;
constexpr int kStarredEntry = 3;  // only the starred rows
constexpr ViewOrder kOrders[] = {ViewOrder::List, ViewOrder::Id,     ViewOrder::Plate,
                                 ViewOrder::Note, ViewOrder::Status, ViewOrder::Score};
// 排序's entry "靓号分", also the header's column 3.
constexpr int kScoreEntry = 5;

}  // namespace

ResultsPanel::ResultsPanel(const Widgets& widgets, QueryTableModel* source, AppState& state)
    : QObject(widgets.owner),
      widgets_(widgets),
      state_(state),
      progress_(state.queryState(), clock_),
      tally_(state.queries()),
      messages_(std::make_shared<QtMessagePort>(widgets.owner)) {
  QTableView* list = widgets.list;
  viewModel_ = new QueryViewModel(source, state.queries(), this);
  list->setModel(viewModel_);
  QHeaderView* header = list->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  connect(header, &QHeaderView::sectionClicked, this, &ResultsPanel::HeaderClicked);

  QComboBox* show = widgets.show;
  for (const char* item : {"全部", "可用", "占用", "逾期", "未得结果"}) show->addItem(Ui(item));
  // The numbers' history: first seen today, and gone from the site. Known by their data, so
  // that entries before them may come and go.
  show->addItem(Ui("今日新增"), kNewTodayEntry);
  show->addItem(Ui("已消失"), kGoneEntry);
  show->addItem(Ui("收藏"), kStarredEntry);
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

  chooseFile_ = [this] { return ChooseTableFile(widgets_.owner, state_.tableFileFolder()); };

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
  if (viewModel_->Choice().order == ViewOrder::Score) viewModel_->MarksChanged();
}

void ResultsPanel::StarsChanged() {
  if (viewModel_->Choice().starredOnly) viewModel_->MarksChanged();
}

void ResultsPanel::ListChanged(const ListChange&) { listChanged_ = true; }

void ResultsPanel::Paint() {
  if (listChanged_.exchange(false)) counts_ = tally_.Counts();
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
  const int s = widgets_.show->currentIndex();
  constexpr int kShownCount = static_cast<int>(std::size(kShown));
  if (s > 0 && s <= kShownCount) choice.only = kShown[s - 1];
  // A new set for each choice, kept until the next one is shown.
  std::unique_ptr<const std::unordered_set<Text>> plates;
  const int history = widgets_.show->currentData().toInt();
  if (history == kNewTodayEntry) {
    const std::string today = HistoryTime(state_.clock().Now()).substr(0, 10);
    plates = std::make_unique<const std::unordered_set<Text>>(state_.history().FirstSeenOn(today));
  } else if (history == kGoneEntry) {
    plates = std::make_unique<const std::unordered_set<Text>>(state_.history().Gone());
  }
  choice.plates = plates.get();
  choice.starredOnly = history == kStarredEntry;
  viewModel_->SetChoice(choice);
  shownPlates_ = std::move(plates);
  QHeaderView* header = widgets_.list->horizontalHeader();
  const int entry = widgets_.order->currentIndex();
  const int column = entry == kScoreEntry ? 3 : entry - 1;
  header->setSortIndicatorShown(column >= 0 && column <= 3);
  if (column >= 0 && column <= 3) {
    header->setSortIndicator(column, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
}

void ResultsPanel::HistoryChanged() {
  const int history = widgets_.show->currentData().toInt();
  if (history == kNewTodayEntry || history == kGoneEntry) ApplySelectors();
}

void ResultsPanel::ExportTable() {
  std::optional<QString> name = chooseFile_();
  if (!name) return;
  TableExportClick(state_, ToPath(*name), messages_);
}

}  // namespace cheyu
