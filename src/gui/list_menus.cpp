#include "gui/list_menus.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "app/list_clicks.h"
#include "gui/file_dialogs.h"
#include "gui/main_window.h"
#include "gui/qt_list_controls.h"
#include "gui/qt_text.h"
#include "gui/query_table_model.h"
#include "gui/segment_table_model.h"

namespace cheyu {
namespace {

// Puts `model` into `view` in place of the placeholder model the window built it with.
template <class Model>
void Replace(QTableView* view, Model* model) {
  QAbstractItemModel* placeholder = view->model();
  model->Show(view);
  if (placeholder && placeholder->parent() == view) placeholder->deleteLater();
}

// The popup menus, row by row in their order: the item's text (UTF-8, also its object name) and
// the command a click runs. A new item is a new row.
// 菜单, the popup of 超级列表框3.
constexpr ListMenus::MenuItem kQueryMenu[] = {
    {"全选", &ListMenus::TickAllQueries},
    {"反选", &ListMenus::InvertQueryTicks},
    {"删除选中", &ListMenus::DeleteTickedQueries},
    {"全部删除", &ListMenus::DeleteAllQueries},
    {"去除重复", &ListMenus::RemoveDuplicateQueries},
    {"导入号码[一行一个]", &ListMenus::Import},
    {"导出失败号码", &ListMenus::ExportFailed},
    {"导出选中", &ListMenus::ExportTicked},
    {"查询未得结果的号码", &ListMenus::QueryUnanswered},
    {"继续查询", &ListMenus::ResumeQuery},
    {"导出为表格(CSV)", &ListMenus::ExportTable},
};
// 菜单2, the popup of 超级列表框1.
constexpr ListMenus::MenuItem kSegmentMenu[] = {
    {"全选", &ListMenus::TickAllSegments},
    {"反选", &ListMenus::InvertSegmentTicks},
};

}  // namespace

std::filesystem::path ToPath(const QString& name) {
  QByteArray utf8 = name.toUtf8();
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

ListMenus::ListMenus(MainWindow& window)
    : QObject(&window),
      window_(window),
      segmentModel_(new SegmentTableModel(window.state().segments(), this)),
      queryModel_(new QueryTableModel(window.state().queries(), this)),
      controls_(std::make_shared<QtListControls>(&window)) {
  Replace(window.segmentList(), segmentModel_);
  Replace(window.queryList(), queryModel_);
  chooseFile_ = [this](bool save) { return ChooseWithDialog(save); };

  AddMenuItems(window.queryMenu(), kQueryMenu);
  AddMenuItems(window.segmentMenu(), kSegmentMenu);
  connect(window.filterButton(), &QPushButton::clicked, this, &ListMenus::Filter);
  connect(window.exportAvailableButton(), &QPushButton::clicked, this, &ListMenus::ExportAvailable);
}

ListMenus::~ListMenus() = default;

ListMenus* ListMenus::Of(MainWindow& window) {
  return window.findChild<ListMenus*>(QString(), Qt::FindDirectChildrenOnly);
}

void ListMenus::AddMenuItems(QMenu* menu, std::span<const MenuItem> items) {
  for (const MenuItem& item : items) {
    QAction* action = menu->addAction(Ui(item.name));
    action->setObjectName(Ui(item.name));
    connect(action, &QAction::triggered, this, item.command);
  }
}

std::optional<QString> ListMenus::ChooseWithDialog(bool save) {
  return ChooseNumberFile(*window_.fileDialog(), save, window_.state().numberFileFolder());
}

void ListMenus::Filter() {
  QComboBox* region = window_.regionCombo();
  FilterInputs inputs{ToText(window_.includeEdit()->text()), ToText(window_.excludeEdit()->text()),
                      region->currentIndex() < 0 ? Text() : ToText(region->currentText())};
  if (auto* rules = window_.findChild<QLineEdit*>(Ui("编辑框_号码规律"))) {
    inputs.patternText = ToText(rules->text());
  }
  FilterClick(window_.state(), inputs, controls_);
}

void ListMenus::TickAllQueries() {
  window_.state().queries().TickAll();
  queryModel_->Sync();
}

void ListMenus::InvertQueryTicks() {
  window_.state().queries().InvertTicks();
  queryModel_->Sync();
}

void ListMenus::DeleteTickedQueries() {
  window_.state().queries().DeleteTicked();
  queryModel_->Sync();
}

void ListMenus::DeleteAllQueries() {
  window_.state().queries().DeleteAll();
  queryModel_->Sync();
}

void ListMenus::RemoveDuplicateQueries() {
  window_.state().queries().RemoveDuplicates();
  queryModel_->Sync();
}

void ListMenus::Import() {
  std::optional<QString> name = chooseFile_(false);
  if (!name) return;
  ImportClick(window_.state(), ToPath(*name));
}

void ListMenus::Export(ExportSelection selection) {
  std::optional<QString> name = chooseFile_(true);
  if (!name) return;
  ExportClick(window_.state(), selection, ToPath(*name), controls_);
}

void ListMenus::ExportFailed() { Export(ExportSelection::Failed); }

void ListMenus::ExportAvailable() { Export(ExportSelection::Available); }

void ListMenus::ExportTicked() { Export(ExportSelection::Ticked); }

void ListMenus::QueryUnanswered() { emit queryRunRequested(RunKind::Unanswered); }

void ListMenus::ResumeQuery() { emit queryRunRequested(RunKind::Resume); }

void ListMenus::ExportTable() { emit tableExportRequested(); }

void ListMenus::TickAllSegments() {
  window_.state().segments().TickAll();
  segmentModel_->Sync();
}

void ListMenus::InvertSegmentTicks() {
  window_.state().segments().InvertTicks();
  segmentModel_->Sync();
}

}  // namespace cheyu
