#pragma once
// A message box owned by a window, shown on the window's thread: at once when asked there, queued
// from a worker, dropped once the window is gone.
#include <QPointer>
#include <QWidget>

#include "text/message_port.h"

namespace cheyu {

class QtMessagePort : public MessagePort {
 public:
  explicit QtMessagePort(QWidget* owner) : owner_(owner) {}

  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;

 private:
  QPointer<QWidget> owner_;
};

// The box of any port: on the window's thread, owned by `owner`.
void ShowMessageOnUiThread(const QPointer<QWidget>& owner, const Text& text, const Text& title,
                           MessageIcon icon);

}  // namespace cheyu
