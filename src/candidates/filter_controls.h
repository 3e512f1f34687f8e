#pragma once
// What the filter worker writes into the main window when it finishes. The GUI hands each call to
// the window's thread; tests record the calls.
#include "text/text.h"

namespace cheyu {

class FilterControls {
 public:
  virtual ~FilterControls() = default;
  // 超级按钮_筛选号牌
  virtual void SetFilterButtonEnabled(bool enabled) = 0;
  // 选择夹2: the tab with the given index becomes current.
  virtual void SwitchTab(int index) = 0;
  // A message box with the information icon, owned by the main window.
  virtual void ShowInformation(const Text& text, const Text& title) = 0;
};

}  // namespace cheyu
