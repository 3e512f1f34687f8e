#include "gui/ports/qt_filter_port.h"

#include "gui/base/run_on_ui_thread.h"
#include "gui/ports/qt_message_port.h"

namespace cheyu {

// On the window's thread at once (the click disables the filter button before it returns, so a
// second click cannot start a second run), from a worker queued to it.

void QtFilterPort::SetFilterRunning(bool running) {
  RunOnUiThread(button_, [running](QPushButton& b) { b.setEnabled(!running); });
}

void QtFilterPort::ShowQueryList() {
  RunOnUiThread(tabs_, [tab = queryTab_](QTabWidget& t) { t.setCurrentIndex(tab); });
}

void QtFilterPort::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  ShowMessageOnUiThread(owner_, text, title, icon);
}

}  // namespace cheyu
