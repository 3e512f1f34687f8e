#include "gui/qt_list_controls.h"

#include <QPushButton>
#include <QTabWidget>

#include "gui/main_window.h"
#include "gui/message_boxes.h"
#include "gui/run_on_ui_thread.h"

namespace cheyu {

// On the window's thread at once (the click disables the filter button before it returns, so a
// second click cannot start a second run), from a worker queued to it.

void QtListControls::SetFilterRunning(bool running) {
  RunOnUiThread(window_, [running](MainWindow& w) { w.filterButton()->setEnabled(!running); });
}

void QtListControls::ShowQueryList() {
  RunOnUiThread(window_, [](MainWindow& w) { w.tabs()->setCurrentIndex(MainWindow::kQueryTab); });
}

void QtListControls::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  RunOnUiThread(window_,
                [text, title, icon](MainWindow& w) { cheyu::ShowMessage(&w, text, title, icon); });
}

}  // namespace cheyu
