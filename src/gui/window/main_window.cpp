#include "gui/window/main_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/regions/region_page.h"
#include "app/startup/init_worker.h"
#include "gui/base/file_dialogs.h"
#include "gui/base/message_boxes.h"
#include "gui/base/qt_text.h"
#include "gui/browser/browser_view.h"
#include "gui/lists/column_fit.h"
#include "gui/lists/list_columns.h"
#include "gui/panels/choice_panel.h"
#include "gui/panels/filter_panel.h"
#include "gui/panels/harvest_panel.h"
#include "gui/panels/plate_panel.h"
#include "gui/panels/query_list_panel.h"
#include "gui/panels/query_panel.h"
#include "gui/panels/results_panel.h"
#include "gui/panels/segment_list_panel.h"
#include "gui/panels/watch_panel.h"
#include "gui/plate/plate_view.h"
#include "gui/ports/qt_shell_port.h"
#include "gui/window/keyboard_shortcuts.h"
#include "gui/window/window_layout.h"
#include "platform/working_set.h"

namespace cheyu {
namespace {

constexpr int kTrimPeriodMs = 3000;

template <class W>
W* Named(W* widget, const char* utf8Name) {
  widget->setObjectName(QString::fromUtf8(utf8Name));
  return widget;
}

QPushButton* Button(const char* name, const char* text) {
  return Named(new QPushButton(Ui(text)), name);
}

QLabel* Label(const char* name, const char* text) { return Named(new QLabel(Ui(text)), name); }

// A report view with a check box column and fixed headers; the list models replace the model.
QTableView* ReportView(const char* name, ListColumns columns) {
  auto* view = Named(new QTableView, name);
  auto* model = new QStandardItemModel(0, static_cast<int>(columns.size()), view);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    model->setHeaderData(i, Qt::Horizontal, Ui(columns[i].header));
  }
  view->setModel(model);
  for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
    view->setColumnWidth(i, columns[i].width);
  }
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->verticalHeader()->setVisible(false);
  view->verticalHeader()->setDefaultSectionSize(20);
  view->horizontalHeader()->setHighlightSections(false);
  view->setShowGrid(false);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return view;
}

QPixmap Logo() {
  QPixmap pm(64, 48);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0x1f, 0x4e, 0xa8));
  p.setPen(QPen(Qt::white, 2));
  p.drawRoundedRect(QRectF(2, 8, 60, 32), 5, 5);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(16);
  p.setFont(f);
  p.drawText(QRectF(2, 8, 60, 32), Qt::AlignCenter, Ui("澈屿"));
  return pm;
}

}  // namespace

MainWindow::MainWindow(AppState& state, QtShellPort& controls, QWidget* parent)
    : QMainWindow(parent), state_(state), shellPort_(controls) {
  setObjectName("MainWindow");
  setWindowTitle(Ui("澈屿查号软件"));
  resize(846, 667);

  auto* central = new QWidget;
  auto* root = new QVBoxLayout(central);
  root->setContentsMargins(3, 0, 3, 3);
  root->setSpacing(4);
  root->addWidget(BuildHeader());
  tabs_ = Named(new QTabWidget, "选择夹2");
  tabs_->addTab(BuildRegionTab(), Ui("号段采集"));
  tabs_->addTab(BuildFilterTab(), Ui("号码过滤"));
  tabs_->addTab(BuildQueryTab(), Ui("查号"));
  root->addWidget(SideBySide(tabs_, BuildLogPanel(), 472, 368), 1);
  setCentralWidget(central);
  BuildNoticePanel(tabs_->widget(kRegionTab));
  BuildPanels();
  InstallKeyboardShortcuts(*this);
  KeepColumnsFitting(segmentList_);
  // Id and 号牌 fit; 投放日期 shows a long answer in its tooltip, and 靓号分 is always short.
  KeepColumnsFitting(queryList_, kNoteColumn);
  KeepUsableSize(*this);

  // Any click on the tab strip hides the notice panel; nothing shows it again.
  tabs_->tabBar()->installEventFilter(this);

  connect(&trimTimer_, &QTimer::timeout, this, &MainWindow::TrimTick);
  connect(openRegionButton_, &QPushButton::clicked, this, &MainWindow::OpenRegionPage);
  trimTimer_.start(kTrimPeriodMs);

  // The log may already hold start-up lines; the box shows them and every later one.
  shellPort_.Attach({regionCombo_, lineCombo_, noticeLabel_, logBox_});
  Text existing = state_.log().SetObserver(&shellPort_);
  if (!existing.empty()) {
    QString text = ToQString(existing);
    if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
    logBox_->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
  }

  MainWindowOpened(state_, shellPort_);
}

MainWindow::~MainWindow() { state_.log().SetObserver(nullptr); }

QWidget* MainWindow::BuildHeader() {
  auto* strip = Named(new QFrame, "外形框1");
  strip->setFixedHeight(76);
  strip->setFrameShape(QFrame::NoFrame);
  strip->setAutoFillBackground(true);
  QPalette pal = strip->palette();
  pal.setColor(QPalette::Window, QColor(0x2b, 0x5f, 0xc4));
  pal.setColor(QPalette::WindowText, Qt::white);
  strip->setPalette(pal);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(12, 6, 12, 6);
  auto* logo = Named(new QLabel, "图片框1");
  logo->setPixmap(Logo());
  auto* title = Label("标签1", "澈屿车牌自编选号查询软件");
  QFont f = title->font();
  f.setPixelSize(24);
  f.setBold(true);
  title->setFont(f);
  row->addWidget(logo);
  row->addSpacing(10);
  row->addWidget(title);
  row->addStretch(1);
  trimTimer_.setObjectName(QString::fromUtf8("时钟1"));
  return strip;
}

QWidget* MainWindow::BuildRegionTab() {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(4, 6, 4, 4);
  auto* row = new QHBoxLayout;
  regionCombo_ = Named(new QComboBox, "组合框1");
  regionCombo_->setMinimumWidth(150);
  openRegionButton_ = Button("按钮1", "跳转该地区");
  harvestOverdueButton_ = Button("按钮2", "采集逾期");
  harvestSegmentsButton_ = Button("按钮3", "采集号段");
  row->addWidget(regionCombo_, 1);
  row->addWidget(openRegionButton_);
  row->addWidget(harvestSegmentsButton_);
  row->addWidget(harvestOverdueButton_);
  col->addLayout(row);
  // 盯号 has a row of its own under the harvest buttons, which stay as they are.
  auto* watchRow = new QHBoxLayout;
  watchBox_ = Named(new QCheckBox(Ui("盯号")), "复选框_盯号");
  watchBox_->setToolTip(
      Ui("浏览器停在已登录的本地区页面时，按间隔自动采集逾期号码，"
         "发现符合包含/不包含/号码规律的新号码即加入查询并提醒"));
  watchInterval_ = Named(new QSpinBox, "调节框_盯号间隔");
  watchInterval_->setRange(5, 60);
  watchInterval_->setValue(10);
  watchInterval_->setSuffix(Ui("分钟"));
  watchSegmentsBox_ = Named(new QCheckBox(Ui("同时采集号段")), "复选框_同时采集号段");
  watchNextLabel_ = Label("透明标签_下次盯号", "");
  // Room for the longest of its texts, the next run's time.
  watchNextLabel_->setMinimumWidth(
      watchNextLabel_->fontMetrics().horizontalAdvance(Ui("下次 00:00:00")) + 4);
  stopWatchButton_ = Button("按钮_停止盯号", "停止盯号");
  stopWatchButton_->setEnabled(false);
  watchRow->addWidget(watchBox_);
  watchRow->addWidget(watchInterval_);
  watchRow->addWidget(watchSegmentsBox_);
  watchRow->addWidget(watchNextLabel_, 1);
  watchRow->addWidget(stopWatchButton_);
  col->addLayout(watchRow);
  browserSlot_ = Named(new QFrame, "互联网浏览器1");
  static_cast<QFrame*>(browserSlot_)->setFrameShape(QFrame::StyledPanel);
  col->addWidget(browserSlot_, 1);
  return page;
}

void MainWindow::SetBrowserWidget(QWidget* browser) {
  QLayout* col = browserSlot_->parentWidget()->layout();
  browser->setObjectName(QString::fromUtf8("互联网浏览器1"));
  col->replaceWidget(browserSlot_, browser);
  browserSlot_->deleteLater();
  browserSlot_ = browser;
  noticePanel_->raise();  // the browser came after it on the same page
}

void MainWindow::SetBrowser(BrowserView* browser) {
  SetBrowserWidget(browser);
  browser_ = browser;
  harvestPanel_->SetBrowser(browser);
  watchPanel_->SetBrowser(browser);
}

void MainWindow::OpenRegionPage() {
  // The notice panel goes first, even when the range rule then stops the click.
  noticePanel_->hide();
  std::optional<Text> address = PublicationPageAddress(state_, regionCombo_->currentIndex());
  if (!address || !browser_) return;
  browser_->Navigate(*address);
}

QWidget* MainWindow::BuildFilterTab() {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(4, 6, 4, 4);

  auto* filterBox = Named(new QGroupBox(Ui("号牌筛选")), "分组框4");
  auto* grid = new QGridLayout(filterBox);
  auto* hint = Label("透明标签4",
                     "*勾选下方投放号段，包含于不包含只支持数字，填888也可以筛选A8A8A8之类的号码"
                     "[分隔符,]*");
  hint->setWordWrap(true);
  hint->setStyleSheet("color: #c0392b;");
  includeEdit_ = Named(new QLineEdit(Ui("8,68,69")), "编辑框1");
  excludeEdit_ = Named(new QLineEdit(Ui("4,37")), "编辑框2");
  filterButton_ = Button("超级按钮_筛选号牌", "筛选号牌");
  filterButton_->setMinimumHeight(48);
  grid->addWidget(hint, 0, 0, 1, 4);
  grid->addWidget(Label("透明标签10", "包含："), 1, 0);
  grid->addWidget(includeEdit_, 1, 1);
  grid->addWidget(Label("透明标签11", "不包含："), 2, 0);
  grid->addWidget(excludeEdit_, 2, 1);
  grid->addWidget(filterButton_, 1, 2, 2, 1);
  patternEdit_ = Named(new QLineEdit, "编辑框_号码规律");
  patternEdit_->setPlaceholderText(Ui("如 XXAAB,XABAB,尾号8,顺子,豹子,不含4（可不填）"));
  auto* patternHint =
      Label("透明标签_号码规律",
            "*号码规律：对字母后的5位（新能源6位）从末尾对齐比较；A-F代表数字（同字母同数"
            "字，异字母异数字），X代表任意字符，数字和其他字母代表自身，字母A-F或X本身加"
            "引号写作\"A\"；另有尾号N、顺子、豹子、不含N；多条用,，、;或；分隔，满足一条即可*");
  patternHint->setWordWrap(true);
  patternHint->setStyleSheet("color: #c0392b;");
  grid->addWidget(Label("透明标签_规律", "号码规律："), 3, 0);
  grid->addWidget(patternEdit_, 3, 1);
  grid->addWidget(patternHint, 4, 0, 1, 4);
  // Beside the rules: the presets and what the filter would keep.
  presetsButton_ = Button("按钮_常用规律", "常用规律…");
  keptLabel_ = Label("透明标签_将保留", "");
  keptLabel_->setWordWrap(true);
  grid->addWidget(presetsButton_, 3, 2);
  grid->addWidget(keptLabel_, 1, 3, 2, 1);  // beside 筛选号牌: what it would add
  grid->setColumnStretch(1, 1);
  col->addWidget(filterBox);

  auto* segmentBox = Named(new QGroupBox(Ui("投放号段")), "分组框5");
  auto* segCol = new QVBoxLayout(segmentBox);
  segmentList_ = ReportView("超级列表框1", kSegmentColumns);
  segCol->addWidget(segmentList_);
  col->addWidget(segmentBox, 1);
  return page;
}

QWidget* MainWindow::BuildQueryTab() {
  auto* page = new QWidget;
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(4, 6, 4, 4);
  auto* box = Named(new QGroupBox(Ui("查询是否占用")), "分组框7");
  auto* inner = new QVBoxLayout(box);

  auto* buttons = new QHBoxLayout;
  startQueryButton_ = Button("超级按钮_开始查询", "开始查询");
  stopQueryButton_ = Button("超级按钮_停止查询", "停止查询");
  exportAvailableButton_ = Button("超级按钮_导出号牌", "导出未选号牌");
  buttons->addWidget(startQueryButton_);
  buttons->addWidget(stopQueryButton_);
  buttons->addWidget(exportAvailableButton_);
  inner->addLayout(buttons);

  auto* counters = new QHBoxLayout;
  remainingLabel_ = Label("透明标签_剩余", "0");
  availableLabel_ = Label("透明标签_可用", "0");
  remainingLabel_->setMinimumWidth(50);
  availableLabel_->setMinimumWidth(50);
  lineCombo_ = Named(new QComboBox, "组合框2");
  lineCombo_->setMinimumWidth(110);
  counters->addWidget(Label("透明标签5", "剩余查询数："));
  counters->addWidget(remainingLabel_);
  counters->addWidget(Label("透明标签6", "可用数量："));
  counters->addWidget(availableLabel_);
  counters->addStretch(1);
  counters->addWidget(lineCombo_);
  inner->addLayout(counters);

  auto* legend = Label("透明标签1", "绿色可用，红色占用，蓝色逾期,灰色查询中");
  legend->setStyleSheet("color: #555;");
  inner->addWidget(legend);

  // The counts and the progress line grow with the list and the run; in a narrow tab they
  // wrap onto a second line instead of being cut.
  countsLabel_ = Label("透明标签_结果统计", "");
  countsLabel_->setWordWrap(true);
  inner->addWidget(countsLabel_);
  auto* progressRow = new QHBoxLayout;
  progressBar_ = Named(new QProgressBar, "进度条_查询");
  progressBar_->setRange(0, 100);
  progressBar_->setMaximumWidth(120);
  progressLabel_ = Label("透明标签_进度", "");
  progressLabel_->setWordWrap(true);
  progressRow->addWidget(progressBar_);
  progressRow->addWidget(progressLabel_, 1);
  inner->addLayout(progressRow);
  auto* selectors = new QHBoxLayout;
  showCombo_ = Named(new QComboBox, "组合框_显示");
  orderCombo_ = Named(new QComboBox, "组合框_排序");
  selectors->addWidget(Label("透明标签_显示", "显示："));
  selectors->addWidget(showCombo_);
  selectors->addWidget(Label("透明标签_排序", "排序："));
  selectors->addWidget(orderCombo_);
  // The user's own numbers, read by 靓号分 and by the preset 生日.
  myNumbersEdit_ = Named(new QLineEdit, "编辑框_我的数字");
  myNumbersEdit_->setPlaceholderText(Ui("生日月日、手机尾号，如0818,6688"));
  selectors->addWidget(Label("透明标签_我的数字", "我的数字："));
  selectors->addWidget(myNumbersEdit_, 1);
  inner->addLayout(selectors);

  queryList_ = ReportView("超级列表框3", kQueryColumns);
  inner->addWidget(queryList_, 1);
  // Under the list: the current row's plate as it looks on the car, and the starred plates as
  // one picture to share.
  auto* plateRow = new QHBoxLayout;
  platePreview_ = Named(new PlateView, "图片框_号牌预览");
  shareButton_ = Button("按钮_分享收藏", "分享收藏");
  plateRow->addWidget(platePreview_);
  plateRow->addWidget(shareButton_);
  plateRow->addStretch(1);
  inner->addLayout(plateRow);
  col->addWidget(box);
  return page;
}

QWidget* MainWindow::BuildLogPanel() {
  auto* box = Named(new QGroupBox(Ui("操作日志")), "分组框2");
  auto* col = new QVBoxLayout(box);
  logBox_ = Named(new QPlainTextEdit, "编辑框_日志");
  logBox_->setReadOnly(true);
  logBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  col->addWidget(logBox_);
  return box;
}

void MainWindow::BuildNoticePanel(QWidget* over) {
  noticePanel_ = Named(new QGroupBox(Ui("公告："), over), "分组框1");
  noticePanel_->setAutoFillBackground(true);
  noticePanel_->setStyleSheet(
      "QGroupBox#分组框1 { background: #fffbe6; border: 1px solid #e0b000; margin-top: 8px; }"
      "QGroupBox#分组框1::title { subcontrol-origin: margin; left: 8px; }");
  auto* col = new QVBoxLayout(noticePanel_);
  noticeLabel_ = Named(new QLabel, "透明标签_公告");
  noticeLabel_->setWordWrap(true);
  noticeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  col->addWidget(noticeLabel_);
  // On the page of tab 0, over the browser, at its place in the window: a session that comes
  // back on another tab finds its lists uncovered. The page tells when it has moved.
  over->installEventFilter(this);
  PlaceNoticePanel();
}

void MainWindow::PlaceNoticePanel() {
  QWidget* page = noticePanel_->parentWidget();
  const QPoint atWindow(kNoticeLeft, kNoticeTop);
  noticePanel_->setGeometry(
      QRect(page->mapFrom(this, atWindow), QSize(kNoticeWidth, kNoticeHeight)));
  noticePanel_->raise();
}

void MainWindow::BuildPanels() {
  harvestPanel_ =
      new HarvestPanel({regionCombo_, harvestSegmentsButton_, harvestOverdueButton_, this}, state_);
  filterPanel_ = new FilterPanel({includeEdit_, excludeEdit_, patternEdit_, regionCombo_,
                                  filterButton_, tabs_, kQueryTab, this},
                                 state_);
  segmentListPanel_ = new SegmentListPanel(segmentList_, this, state_);
  queryListPanel_ =
      new QueryListPanel({queryList_, exportAvailableButton_, this}, state_, [this](bool save) {
        return ChooseNumberFile(*fileDialog(), save, state_.numberFileFolder());
      });
  queryPanel_ =
      new QueryPanel({startQueryButton_, stopQueryButton_, remainingLabel_, availableLabel_, this},
                     lineCombo_, state_);
  resultsPanel_ = new ResultsPanel(
      {queryList_, countsLabel_, progressBar_, progressLabel_, showCombo_, orderCombo_, this},
      queryListPanel_->queryModel(), state_);
  choicePanel_ = new ChoicePanel({includeEdit_, excludeEdit_, patternEdit_, regionCombo_,
                                  myNumbersEdit_, presetsButton_, keptLabel_, this},
                                 state_, queryListPanel_->queryModel());
  connect(queryListPanel_, &QueryListPanel::starsChanged, resultsPanel_,
          &ResultsPanel::StarsChanged);
  platePanel_ =
      new PlatePanel({queryList_, platePreview_, shareButton_, regionCombo_, this}, state_);
  // What the query list's menu asks for, the query and results panels do.
  connect(queryListPanel_, &QueryListPanel::queryRunRequested, queryPanel_, &QueryPanel::StartRun);
  connect(queryListPanel_, &QueryListPanel::tableExportRequested, resultsPanel_,
          &ResultsPanel::ExportTable);
  // 盯号 reads the filter's inputs, waits for a manual harvest and has its finds queried.
  WatchPanel::Links links;
  links.wanted = [this] {
    return WantedNumbers::Read(ToText(includeEdit_->text()), ToText(excludeEdit_->text()),
                               ToText(patternEdit_->text()));
  };
  links.manualHarvestRunning = [this] {
    return !harvestOverdueButton_->isEnabled() || !harvestSegmentsButton_->isEnabled();
  };
  links.queryRows = [this](std::vector<std::uint32_t> rows) {
    return queryPanel_->QueryRows(std::move(rows));
  };
  watchPanel_ = new WatchPanel({watchBox_, watchInterval_, watchSegmentsBox_, watchNextLabel_,
                                stopWatchButton_, regionCombo_, this},
                               std::move(links), state_);
  connect(watchPanel_, &WatchPanel::historyChanged, resultsPanel_, &ResultsPanel::HistoryChanged);
}

QMenu* MainWindow::queryMenu() const { return queryListPanel_->menu(); }

QMenu* MainWindow::segmentMenu() const { return segmentListPanel_->menu(); }

QFileDialog* MainWindow::fileDialog() {
  if (!fileDialog_) {
    fileDialog_ = Named(new QFileDialog(this), "通用对话框1");
    fileDialog_->setNameFilter(Ui("文本文件（*.txt） (*.txt)"));
    fileDialog_->setDefaultSuffix("txt");
  }
  return fileDialog_;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (AskYesNo(nullptr, Ui("您真的要退出软件吗？"), Ui("信息："))) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tabs_->tabBar() && event->type() == QEvent::MouseButtonPress) {
    noticePanel_->hide();
  }
  if (watched == noticePanel_->parentWidget() &&
      (event->type() == QEvent::Show || event->type() == QEvent::Move ||
       event->type() == QEvent::Resize)) {
    PlaceNoticePanel();
  }
  return QMainWindow::eventFilter(watched, event);
}

// Off the window's thread on a worker of the state, which joins it at exit like every other.
void MainWindow::TrimTick() { state_.StartWorker(TrimWorkingSet); }

}  // namespace cheyu
