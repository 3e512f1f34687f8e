#pragma once
// What the update's core writes into UpdateWindow: from any thread, queued to the window's thread
// and dropped once the window is gone.
#include <QPointer>

#include "gui/update/update_window.h"
#include "update/update_window_port.h"

namespace cheyu {

class QtUpdateWindowPort : public UpdateWindowPort {
 public:
  explicit QtUpdateWindowPort(UpdateWindow& window) : window_(&window) {}

  void SetVersionTexts(const Text& current, const Text& latest) override;
  void SetProgressText(const Text& text) override;
  void SetBarPosition(int position) override;
  void SetBarFull() override;
  void SetTimerPeriod(int periodMs) override;
  void EndProgram(int exitCode) override;

 private:
  QPointer<UpdateWindow> window_;
};

}  // namespace cheyu
