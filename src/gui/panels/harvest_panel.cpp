#include "gui/panels/harvest_panel.h"

#include <QComboBox>
#include <QPushButton>

#include "app/clicks/harvest_clicks.h"
#include "app/state/app_state.h"
#include "gui/browser/browser_view.h"
#include "gui/browser/web_page.h"
#include "gui/ports/qt_cookie_port.h"
#include "gui/ports/qt_harvest_port.h"
#include "platform/paths.h"

namespace cheyu {

HarvestPanel::HarvestPanel(const Widgets& widgets, AppState& state)
    : QObject(widgets.owner),
      regions_(widgets.regions),
      state_(state),
      port_(std::make_shared<QtHarvestPort>(widgets.segments, widgets.overdue, widgets.owner,
                                            state.log())) {
  connect(widgets.segments, &QPushButton::clicked, this, &HarvestPanel::HarvestSegments);
  connect(widgets.overdue, &QPushButton::clicked, this, &HarvestPanel::HarvestOverdue);
}

HarvestPanel::~HarvestPanel() = default;

void HarvestPanel::HarvestSegments() {
  if (!browser_) return;
  HarvestSegmentsClick(state_, regions_->currentIndex(), {browser_->webPage(), browser_->cookies()},
                       port_, state_.segments());
}

void HarvestPanel::HarvestOverdue() {
  if (!browser_) return;
  HarvestOverdueClick(state_, regions_->currentIndex(), {browser_->webPage(), browser_->cookies()},
                      port_, state_.overdueSet(), DataDirectory());
}

}  // namespace cheyu
