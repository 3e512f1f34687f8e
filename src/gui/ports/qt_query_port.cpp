#include "gui/ports/qt_query_port.h"

#include "gui/base/message_boxes.h"
#include "gui/base/qt_text.h"
#include "gui/base/run_on_ui_thread.h"

namespace cheyu {

QtQueryPort::QtQueryPort(const Widgets& widgets)
    : start_(widgets.start),
      stop_(widgets.stop),
      remaining_(widgets.remaining),
      available_(widgets.available),
      owner_(widgets.owner) {}

void QtQueryPort::SetStartable(bool startable) {
  RunOnUiThread(start_, [startable](QPushButton& b) { b.setEnabled(startable); });
}

void QtQueryPort::SetStoppable(bool stoppable) {
  RunOnUiThread(stop_, [stoppable](QPushButton& b) { b.setEnabled(stoppable); });
}

void QtQueryPort::SetRemainingText(const Text& text) {
  QueueOnUiThread(remaining_, [text](QLabel& l) { l.setText(ToQString(text)); });
}

void QtQueryPort::SetAvailableText(const Text& text) {
  QueueOnUiThread(available_, [text](QLabel& l) { l.setText(ToQString(text)); });
}

void QtQueryPort::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  QueueOnUiThread(owner_,
                  [text, title, icon](QWidget& w) { cheyu::ShowMessage(&w, text, title, icon); });
}

}  // namespace cheyu
