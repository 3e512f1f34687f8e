#include "gui/list_menus.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "candidates/candidate_generation.h"
#include "gui/file_dialogs.h"
#include "gui/main_window.h"
#include "gui/qt_list_controls.h"
#include "gui/qt_text.h"
#include "gui/query_table_model.h"
#include "gui/segment_table_model.h"
#include "lists/number_file.h"

namespace cheyu {
namespace {

// Puts `model` into `view` in place of the placeholder model the window built it with.
template <class Model>
void Replace(QTableView* view, Model* model) {
  QAbstractItemModel* placeholder = view->model();
  model->Show(view);
  if (placeholder && placeholder->parent() == view) placeholder->deleteLater();
}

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

  ConnectMenu(window.queryMenu(), "全选", &ListMenus::TickAllQueries);
  ConnectMenu(window.queryMenu(), "反选", &ListMenus::InvertQueryTicks);
  ConnectMenu(window.queryMenu(), "删除选中", &ListMenus::DeleteTickedQueries);
  ConnectMenu(window.queryMenu(), "全部删除", &ListMenus::DeleteAllQueries);
  ConnectMenu(window.queryMenu(), "去除重复", &ListMenus::RemoveDuplicateQueries);
  ConnectMenu(window.queryMenu(), "导入号码[一行一个]", &ListMenus::Import);
  ConnectMenu(window.queryMenu(), "导出失败号码", &ListMenus::ExportFailed);
  ConnectMenu(window.queryMenu(), "导出选中", &ListMenus::ExportTicked);
  ConnectMenu(window.segmentMenu(), "全选", &ListMenus::TickAllSegments);
  ConnectMenu(window.segmentMenu(), "反选", &ListMenus::InvertSegmentTicks);
  connect(window.filterButton(), &QPushButton::clicked, this, &ListMenus::Filter);
  connect(window.exportAvailableButton(), &QPushButton::clicked, this, &ListMenus::ExportAvailable);
}

ListMenus::~ListMenus() = default;

void ListMenus::ConnectMenu(QMenu* menu, const char* item, void (ListMenus::*command)()) {
  for (QAction* action : menu->actions()) {
    if (action->objectName() == Ui(item)) connect(action, &QAction::triggered, this, command);
  }
}

std::optional<QString> ListMenus::ChooseWithDialog(bool save) {
  return ChooseNumberFile(*window_.fileDialog(), save, window_.state().numberFileFolder());
}

void ListMenus::Filter() {
  QComboBox* region = window_.regionCombo();
  FilterInputs inputs{ToText(window_.includeEdit()->text()), ToText(window_.excludeEdit()->text()),
                      region->currentIndex() < 0 ? Text() : ToText(region->currentText())};
  AppState& state = window_.state();
  OnFilterClicked(inputs, state.segments(), state.queries(), *controls_,
                  [&state, keep = controls_](std::function<void()> work) {
                    state.StartWorker([work = std::move(work), keep] { work(); });
                  });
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
  QueryList& list = window_.state().queries();
  window_.state().StartWorker([path = ToPath(*name), &list] { ImportNumberFile(path, list); });
}

void ListMenus::ExportFailed() {
  std::optional<QString> name = chooseFile_(true);
  if (!name) return;
  QueryList& list = window_.state().queries();
  window_.state().StartWorker([path = ToPath(*name), &list, controls = controls_] {
    ExportNumbers(list, ExportSelection::Failed, path, *controls);
  });
}

void ListMenus::ExportAvailable() {
  std::optional<QString> name = chooseFile_(true);
  if (!name) return;
  QueryList& list = window_.state().queries();
  window_.state().StartWorker([path = ToPath(*name), &list, controls = controls_] {
    ExportNumbers(list, ExportSelection::Available, path, *controls);
  });
}

void ListMenus::ExportTicked() {
  std::optional<QString> name = chooseFile_(true);
  if (!name) return;
  ExportNumbers(window_.state().queries(), ExportSelection::Ticked, ToPath(*name), *controls_);
}

void ListMenus::TickAllSegments() {
  window_.state().segments().TickAll();
  segmentModel_->Sync();
}

void ListMenus::InvertSegmentTicks() {
  window_.state().segments().InvertTicks();
  segmentModel_->Sync();
}

}  // namespace cheyu
