#pragma once
// What the update's core writes into UpdateWindow. The GUI queues each call to the window's
// thread; tests record them.
#include "text/text.h"

namespace cheyu {

class UpdateWindowPort {
 public:
  virtual ~UpdateWindowPort() = default;
  // 透明标签2 and 透明标签3
  virtual void SetVersionTexts(const Text& current, const Text& latest) = 0;
  // 透明标签1
  virtual void SetProgressText(const Text& text) = 0;
  // 进度条1 at `position` of 0-100
  virtual void SetBarPosition(int position) = 0;
  // The download is complete: 进度条1 full
  virtual void SetBarFull() = 0;
  // 时钟1: its period in ms, 0 stops it
  virtual void SetTimerPeriod(int periodMs) = 0;
  // The update is over: close the window; the program ends with `exitCode`.
  virtual void EndProgram(int exitCode) = 0;
};

}  // namespace cheyu
