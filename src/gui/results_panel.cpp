#include "gui/results_panel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

#include "app/list_clicks.h"
#include "gui/list_menus.h"
#include "gui/main_window.h"
#include "gui/qt_list_controls.h"
#include "gui/qt_text.h"
#include "gui/query_table_model.h"
#include "gui/query_view_model.h"
#include "lists/result_kind.h"

namespace cheyu {
namespace {

template <class W>
W* Named(W* widget, const char* utf8Name) {
  widget->setObjectName(QString::fromUtf8(utf8Name));
  return widget;
}

// The entries of 显示 after "全部", in this order.
constexpr ResultKind kShown[] = {ResultKind::Available, ResultKind::Occupied, ResultKind::Overdue,
                                 ResultKind::NoResult};
// The entries of 排序, in this order; the header columns are entries 1 to 3.
constexpr ViewOrder kOrders[] = {ViewOrder::List, ViewOrder::Id, ViewOrder::Plate,
                                 ViewOrder::Column2, ViewOrder::Status};

void AddPatternBox(MainWindow& window) {
  auto* box = window.findChild<QGroupBox*>(Ui("分组框4"));
  auto* grid = box ? qobject_cast<QGridLayout*>(box->layout()) : nullptr;
  if (!grid) return;
  int row = grid->rowCount();
  auto* edit = Named(new QLineEdit, "编辑框_号码规律");
  edit->setPlaceholderText(Ui("如 XXAAB,XABAB,尾号8,顺子,豹子,不含4（可不填）"));
  auto* hint = Named(
      new QLabel(Ui("*号码规律：对字母后的5位（新能源6位）从末尾对齐比较；A-F代表数字（同字母同数"
                    "字，异字母异数字），X代表任意字符，数字和其他字母代表自身，字母A-F或X本身加"
                    "引号写作\"A\"；另有尾号N、顺子、豹子、不含N；多条用,或，分隔，满足一条即可*")),
      "透明标签_号码规律");
  hint->setWordWrap(true);
  hint->setStyleSheet("color: #c0392b;");
  grid->addWidget(Named(new QLabel(Ui("号码规律：")), "透明标签_规律"), row, 0);
  grid->addWidget(edit, row, 1, 1, 2);
  grid->addWidget(hint, row + 1, 0, 1, 3);
}

}  // namespace

ResultsPanel::ResultsPanel(MainWindow& window)
    : QObject(&window),
      window_(window),
      progress_(window.state().queryState(), clock_),
      controls_(std::make_shared<QtListControls>(&window)) {
  AddPatternBox(window);

  QTableView* list = window.queryList();
  auto* source = qobject_cast<QueryTableModel*>(list->model());
  viewModel_ = new QueryViewModel(source, window.state().queries(), this);
  list->setModel(viewModel_);
  QHeaderView* header = list->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(false);
  connect(header, &QHeaderView::sectionClicked, this, &ResultsPanel::HeaderClicked);

  auto* inner = qobject_cast<QVBoxLayout*>(window.findChild<QGroupBox*>(Ui("分组框7"))->layout());
  auto* selectors = new QHBoxLayout;
  show_ = Named(new QComboBox, "组合框_显示");
  for (const char* item : {"全部", "可用", "占用", "逾期", "未得结果"}) show_->addItem(Ui(item));
  show_->setToolTip(
      Ui("只改变列表显示哪些行。勾选、颜色、菜单命令和导出都作用于真实的行："
         "删除选中会删除所有勾选的行，无论是否显示。"));
  order_ = Named(new QComboBox, "组合框_排序");
  for (const char* item : {"列表顺序", "Id", "号牌", "投放日期", "状态"}) order_->addItem(Ui(item));
  order_->setToolTip(Ui("点击列表的列标题也可排序，再点一次反向"));
  selectors->addWidget(Named(new QLabel(Ui("显示：")), "透明标签_显示"));
  selectors->addWidget(show_);
  selectors->addWidget(Named(new QLabel(Ui("排序：")), "透明标签_排序"));
  selectors->addWidget(order_);
  selectors->addStretch(1);
  // The counts and the progress line grow with the list and the run; in a narrow tab they
  // wrap onto a second line instead of being cut.
  counts_ = Named(new QLabel, "透明标签_结果统计");
  counts_->setWordWrap(true);
  auto* progressRow = new QHBoxLayout;
  progressBar_ = Named(new QProgressBar, "进度条_查询");
  progressBar_->setRange(0, 100);
  progressBar_->setMaximumWidth(120);
  progressText_ = Named(new QLabel, "透明标签_进度");
  progressText_->setWordWrap(true);
  progressRow->addWidget(progressBar_);
  progressRow->addWidget(progressText_, 1);
  const int at = inner->indexOf(list);
  inner->insertWidget(at, counts_);
  inner->insertLayout(at + 1, progressRow);
  inner->insertLayout(at + 2, selectors);
  connect(show_, &QComboBox::currentIndexChanged, this, [this] { ApplySelectors(); });
  connect(order_, &QComboBox::currentIndexChanged, this, [this] {
    descending_ = false;
    ApplySelectors();
  });

  if (ListMenus* menus = ListMenus::Of(window)) {
    connect(menus, &ListMenus::tableExportRequested, this, &ResultsPanel::ExportTable);
  }
  chooseFile_ = [this]() -> std::optional<QString> {
    QString name = QFileDialog::getSaveFileName(&window_, Ui("导出为表格(CSV)"), {},
                                                Ui("表格文件（*.csv） (*.csv)"));
    if (name.isEmpty()) return std::nullopt;
    return name;
  };

  window.state().queries().AddObserver(this);
  connect(&paint_, &QTimer::timeout, this, &ResultsPanel::Paint);
  paint_.start(kPaintMs);
  Paint();
}

ResultsPanel::~ResultsPanel() { window_.state().queries().RemoveObserver(this); }

void ResultsPanel::ListChanged(const ListChange&) { listChanged_ = true; }

void ResultsPanel::Paint() {
  if (listChanged_.exchange(false)) {
    counts_->setText(ToQString(ResultCountsText(CountResults(window_.state().queries()))));
  }
  progress_.Update();
  progressBar_->setValue(progress_.Percent());
  progressText_->setText(ToQString(progress_.Line()));
}

void ResultsPanel::HeaderClicked(int column) {
  const int entry = column + 1;  // Id, 号牌, 投放日期
  if (entry < 1 || entry > 3) return;
  bool again = order_->currentIndex() == entry;
  {
    QSignalBlocker block(order_);
    order_->setCurrentIndex(entry);
  }
  descending_ = again ? !descending_ : false;
  ApplySelectors();
}

void ResultsPanel::ApplySelectors() {
  ViewChoice choice;
  choice.order = kOrders[std::max(0, order_->currentIndex())];
  choice.descending = descending_;
  if (int s = show_->currentIndex(); s > 0) choice.only = kShown[s - 1];
  viewModel_->SetChoice(choice);
  QHeaderView* header = window_.queryList()->horizontalHeader();
  const int column = order_->currentIndex() - 1;
  header->setSortIndicatorShown(column >= 0 && column < 3);
  if (column >= 0 && column < 3) {
    header->setSortIndicator(column, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
  }
}

void ResultsPanel::ExportTable() {
  std::optional<QString> name = chooseFile_();
  if (!name) return;
  TableExportClick(window_.state(), ToPath(*name), controls_);
}

}  // namespace cheyu
