#include "gui/panels/segment_list_panel.h"

#include "app/state/app_state.h"
#include "gui/lists/list_menu.h"
#include "gui/lists/segment_table_model.h"

namespace cheyu {
namespace {

// 菜单2, row by row in its order.
constexpr MenuItem<SegmentListPanel> kMenu[] = {
    {"全选", &SegmentListPanel::TickAll},
    {"反选", &SegmentListPanel::InvertTicks},
};

}  // namespace

SegmentListPanel::SegmentListPanel(QTableView* list, QWidget* owner, AppState& state)
    : QObject(owner),
      state_(state),
      model_(new SegmentTableModel(state.segments(), this)),
      menu_(BuildListMenu<SegmentListPanel>("菜单2", list, owner, this, kMenu)) {
  ReplaceModel(list, model_);
}

void SegmentListPanel::TickAll() {
  state_.segments().TickAll();
  model_->Sync();
}

void SegmentListPanel::InvertTicks() {
  state_.segments().InvertTicks();
  model_->Sync();
}

}  // namespace cheyu
