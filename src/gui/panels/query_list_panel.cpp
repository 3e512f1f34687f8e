#include "gui/panels/query_list_panel.h"

#include <QInputDialog>
#include <QTableView>

#include "app/clicks/list_clicks.h"
#include "app/clicks/result_guard.h"
#include "app/state/app_state.h"
#include "gui/base/file_dialogs.h"
#include "gui/base/message_boxes.h"
#include "gui/base/qt_text.h"
#include "gui/lists/list_columns.h"
#include "gui/lists/list_menu.h"
#include "gui/lists/query_table_model.h"
#include "gui/lists/real_row.h"
#include "gui/ports/qt_message_port.h"

namespace cheyu {
namespace {

// 菜单, row by row in its order: the item's text and the command a click runs.
constexpr MenuItem<QueryListPanel> kMenu[] = {
    {"全选", &QueryListPanel::TickAll},
    {"反选", &QueryListPanel::InvertTicks},
    {"删除选中", &QueryListPanel::DeleteTicked},
    {"全部删除", &QueryListPanel::DeleteAll},
    {"去除重复", &QueryListPanel::RemoveDuplicates},
    {"导入号码[一行一个]", &QueryListPanel::Import},
    {"导出失败号码", &QueryListPanel::ExportFailed},
    {"导出选中", &QueryListPanel::ExportTicked},
    {"查询未得结果的号码", &QueryListPanel::QueryUnanswered},
    {"继续查询", &QueryListPanel::ResumeQuery},
    {"导出为表格(CSV)", &QueryListPanel::ExportTable},
    {"加入收藏", &QueryListPanel::Star},
    {"移出收藏", &QueryListPanel::Unstar},
    {"备注…", &QueryListPanel::EditNote},
};

}  // namespace

QueryListPanel::QueryListPanel(const Widgets& widgets, AppState& state, FileChooser chooser)
    : QObject(widgets.owner),
      state_(state),
      owner_(widgets.owner),
      model_(new QueryTableModel(state.queries(), this, &state.shortlist())),
      menu_(BuildListMenu<QueryListPanel>("菜单", widgets.list, widgets.owner, this, kMenu)),
      messages_(std::make_shared<QtMessagePort>(widgets.owner)),
      chooseFile_(std::move(chooser)),
      list_(widgets.list) {
  ReplaceModel(widgets.list, model_);
  connect(widgets.exportAvailable, &QPushButton::clicked, this, &QueryListPanel::ExportAvailable);
  // The menu's star items act on the row it was opened on.
  connect(widgets.list, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menuRow_ = RealRow(list_->indexAt(at)); });
  // A double-click on the star opens the plate's note.
  connect(widgets.list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    std::optional<std::size_t> row = RealRow(index);
    if (index.column() == kScoreColumn && row &&
        state_.shortlist().IsStarred(state_.queries().Plate(*row))) {
      NoteDialog(*row);
    }
  });
}

QueryListPanel::~QueryListPanel() = default;

void QueryListPanel::TickAll() {
  state_.queries().TickAll();
  model_->Sync();
}

void QueryListPanel::InvertTicks() {
  state_.queries().InvertTicks();
  model_->Sync();
}

void QueryListPanel::DeleteTicked() {
  state_.queries().DeleteTicked();
  model_->Sync();
}

void QueryListPanel::DeleteAll() {
  if (DeleteAllClick(state_.queries(), CoreQuestions(owner_))) model_->Sync();
}

void QueryListPanel::DeleteKey() {
  DeleteKeyClick(state_.queries(), CoreQuestions(owner_), *messages_);
  model_->Sync();
}

void QueryListPanel::RemoveDuplicates() {
  state_.queries().RemoveDuplicates();
  model_->Sync();
}

void QueryListPanel::Import() {
  std::optional<QString> name = chooseFile_(false);
  if (!name) return;
  ImportClick(state_, ToPath(*name));
}

void QueryListPanel::Export(ExportSelection selection) {
  std::optional<QString> name = chooseFile_(true);
  if (!name) return;
  ExportClick(state_, selection, ToPath(*name), messages_);
}

void QueryListPanel::ExportFailed() { Export(ExportSelection::Failed); }

void QueryListPanel::ExportAvailable() { Export(ExportSelection::Available); }

void QueryListPanel::ExportTicked() { Export(ExportSelection::Ticked); }

void QueryListPanel::QueryUnanswered() { emit queryRunRequested(RunKind::Unanswered); }

void QueryListPanel::ResumeQuery() { emit queryRunRequested(RunKind::Resume); }

void QueryListPanel::ExportTable() { emit tableExportRequested(); }

void QueryListPanel::StarsChanged() {
  model_->StarsChanged();
  emit starsChanged();
}

void QueryListPanel::Star() {
  if (menuRow_ && state_.shortlist().Star(state_.queries().Plate(*menuRow_))) {
    StarsChanged();
  }
}

void QueryListPanel::Unstar() {
  if (menuRow_ && state_.shortlist().Unstar(state_.queries().Plate(*menuRow_))) {
    StarsChanged();
  }
}

void QueryListPanel::EditNote() {
  if (!menuRow_) return;
  // A note needs a star: 备注… on a plate not yet starred stars it.
  if (state_.shortlist().Star(state_.queries().Plate(*menuRow_))) StarsChanged();
  NoteDialog(*menuRow_);
}

void QueryListPanel::NoteDialog(std::size_t row) {
  const Text plate = state_.queries().Plate(row);
  auto* dialog = new QInputDialog(list_);
  dialog->setObjectName(Ui("备注"));
  dialog->setWindowTitle(Ui("备注…"));
  dialog->setLabelText(ToQString(plate) + Ui("的备注（最多40字）："));
  dialog->setTextValue(ToQString(state_.shortlist().Note(plate)));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QInputDialog::textValueSelected, this, [this, plate](const QString& note) {
    if (state_.shortlist().SetNote(plate, ToText(note))) StarsChanged();
  });
  dialog->open();
}

}  // namespace cheyu
