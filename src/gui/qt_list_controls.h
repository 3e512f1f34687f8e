#pragma once
// What the filter worker and the exports write into the main window, handed to the window's
// thread; calls that arrive after the window is gone are dropped.
#include <QPointer>

#include "candidates/filter_controls.h"
#include "lists/message_port.h"

namespace cheyu {

class MainWindow;

class QtListControls : public FilterControls, public MessagePort {
 public:
  explicit QtListControls(MainWindow* window) : window_(window) {}

  void SetFilterButtonEnabled(bool enabled) override;
  void SwitchTab(int index) override;
  void ShowInformation(const Text& text, const Text& title) override;
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;

 private:
  template <class F>
  void Post(F&& f);

  QPointer<MainWindow> window_;
};

}  // namespace cheyu
