#include "gui/ports/qt_update_window_port.h"

#include "gui/base/qt_text.h"
#include "gui/base/run_on_ui_thread.h"

namespace cheyu {

void QtUpdateWindowPort::SetVersionTexts(const Text& current, const Text& latest) {
  QueueOnUiThread(window_, [c = ToQString(current), l = ToQString(latest)](UpdateWindow& w) {
    w.currentLabel()->setText(c);
    w.latestLabel()->setText(l);
  });
}

void QtUpdateWindowPort::SetProgressText(const Text& text) {
  QueueOnUiThread(window_,
                  [t = ToQString(text)](UpdateWindow& w) { w.progressLabel()->setText(t); });
}

void QtUpdateWindowPort::SetBarPosition(int position) {
  QueueOnUiThread(window_, [position](UpdateWindow& w) {
    w.bar()->setValue(std::min(position, w.bar()->maximum()));
  });
}

void QtUpdateWindowPort::SetBarFull() {
  QueueOnUiThread(window_, [](UpdateWindow& w) { w.bar()->setValue(w.bar()->maximum()); });
}

void QtUpdateWindowPort::SetTimerPeriod(int periodMs) {
  QueueOnUiThread(window_, [periodMs](UpdateWindow& w) {
    if (periodMs > 0) {
      w.timer()->start(periodMs);
    } else {
      w.timer()->stop();
    }
  });
}

void QtUpdateWindowPort::EndProgram(int exitCode) {
  QueueOnUiThread(window_, [exitCode](UpdateWindow& w) { w.done(exitCode); });
}

}  // namespace cheyu
