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
#include "text/encoding.h"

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

// A click during a watch run waits for the run's end (the two never run at once).
bool HarvestPanel::ClickWaits(void (HarvestPanel::*click)(), const char* button) {
  if (state_.harvestTurns().ClickMayRun([this, click] { (this->*click)(); })) return false;
  state_.log().WriteLog("盯号正在采集，"_gbk + Gbk(button) + "将在其结束后开始"_gbk, true);
  return true;
}

void HarvestPanel::HarvestSegments() {
  if (!browser_ || ClickWaits(&HarvestPanel::HarvestSegments, "采集号段")) return;
  HarvestSegmentsClick(state_, regions_->currentIndex(), {browser_->webPage(), browser_->cookies()},
                       port_, state_.segments());
}

void HarvestPanel::HarvestOverdue() {
  if (!browser_ || ClickWaits(&HarvestPanel::HarvestOverdue, "采集逾期")) return;
  HarvestOverdueClick(state_, regions_->currentIndex(), {browser_->webPage(), browser_->cookies()},
                      port_, state_.overdueSet(), DataDirectory());
}

}  // namespace cheyu
