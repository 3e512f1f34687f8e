#include "gui/panels/filter_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/clicks/list_clicks.h"
#include "app/state/app_state.h"
#include "gui/base/qt_text.h"
#include "gui/ports/qt_filter_port.h"

namespace cheyu {

FilterPanel::FilterPanel(const Widgets& widgets, AppState& state)
    : QObject(widgets.owner),
      widgets_(widgets),
      state_(state),
      port_(std::make_shared<QtFilterPort>(widgets.button, widgets.tabs, widgets.queryTab,
                                           widgets.owner)) {
  connect(widgets.button, &QPushButton::clicked, this, &FilterPanel::Filter);
}

FilterPanel::~FilterPanel() = default;

void FilterPanel::Filter() {
  QComboBox* region = widgets_.regions;
  FilterInputs inputs{ToText(widgets_.include->text()), ToText(widgets_.exclude->text()),
                      region->currentIndex() < 0 ? Text() : ToText(region->currentText())};
  inputs.patternText = ToText(widgets_.pattern->text());
  FilterClick(state_, inputs, port_);
}

}  // namespace cheyu
