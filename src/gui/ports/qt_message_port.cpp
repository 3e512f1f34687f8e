#include "gui/ports/qt_message_port.h"

#include "gui/base/message_boxes.h"
#include "gui/base/run_on_ui_thread.h"

namespace cheyu {

void ShowMessageOnUiThread(const QPointer<QWidget>& owner, const Text& text, const Text& title,
                           MessageIcon icon) {
  RunOnUiThread(owner,
                [text, title, icon](QWidget& w) { cheyu::ShowMessage(&w, text, title, icon); });
}

void QtMessagePort::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  ShowMessageOnUiThread(owner_, text, title, icon);
}

}  // namespace cheyu
