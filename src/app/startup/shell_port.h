#pragma once
// What the start-up fills write into the main window. The GUI implements it by handing each
// call to the window's thread; tests record the calls.
#include <vector>

#include "text/text.h"

namespace cheyu {

class ShellPort {
 public:
  virtual ~ShellPort() = default;
  // 组合框1: the region rows, then entry 0 current.
  virtual void SetRegionEntries(const std::vector<Text>& rows) = 0;
  // 组合框2: the query-line entries, then entry 0 current (none current when empty).
  virtual void SetQueryLineEntries(const std::vector<Text>& entries) = 0;
  // 透明标签_公告
  virtual void SetNoticeText(const Text& text) = 0;
};

}  // namespace cheyu
