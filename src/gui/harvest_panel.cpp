#include "gui/harvest_panel.h"

#include <QComboBox>
#include <QPushButton>

#include "app/harvest_clicks.h"
#include "gui/browser_cookies.h"
#include "gui/browser_view.h"
#include "gui/main_window.h"
#include "gui/message_boxes.h"
#include "gui/run_on_ui_thread.h"
#include "gui/web_page.h"
#include "platform/paths.h"

namespace cheyu {

QtHarvestControls::QtHarvestControls(MainWindow& window, OperationLog& log)
    : window_(&window), log_(log) {}

void QtHarvestControls::WriteLog(const Text& text) { log_.WriteLog(text, true); }

void QtHarvestControls::SetButtonEnabled(HarvestButton button, bool enabled) {
  RunOnUiThread(window_, [button, enabled](MainWindow& w) {
    QPushButton* b =
        button == HarvestButton::Segments ? w.harvestSegmentsButton() : w.harvestOverdueButton();
    b->setEnabled(enabled);
  });
}

void QtHarvestControls::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  RunOnUiThread(window_,
                [text, title, icon](MainWindow& w) { cheyu::ShowMessage(&w, text, title, icon); });
}

HarvestPanel::HarvestPanel(MainWindow& window)
    : QObject(&window),
      window_(window),
      controls_(std::make_shared<QtHarvestControls>(window, window.state().log())) {
  connect(window.harvestSegmentsButton(), &QPushButton::clicked, this,
          &HarvestPanel::HarvestSegments);
  connect(window.harvestOverdueButton(), &QPushButton::clicked, this,
          &HarvestPanel::HarvestOverdue);
}

void HarvestPanel::HarvestSegments() {
  BrowserView* browser = window_.browser();
  if (!browser) return;
  AppState& state = window_.state();
  HarvestSegmentsClick(state, window_.regionCombo()->currentIndex(),
                       {browser->webPage(), browser->cookies()}, controls_, state.segments());
}

void HarvestPanel::HarvestOverdue() {
  BrowserView* browser = window_.browser();
  if (!browser) return;
  AppState& state = window_.state();
  HarvestOverdueClick(state, window_.regionCombo()->currentIndex(),
                      {browser->webPage(), browser->cookies()}, controls_, state.overdueSet(),
                      DataDirectory());
}

}  // namespace cheyu
