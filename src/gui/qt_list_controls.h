#pragma once
// What the filter worker and the exports write into the main window, handed to the window's
// thread; calls that arrive after the window is gone are dropped.
#include <QPointer>

#include "candidates/filter_controls.h"

namespace cheyu {

class MainWindow;

class QtListControls : public FilterControls {
 public:
  explicit QtListControls(MainWindow* window) : window_(window) {}

  void SetFilterRunning(bool running) override;
  void ShowQueryList() override;
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;

 private:
  QPointer<MainWindow> window_;
};

}  // namespace cheyu
