#pragma once
// What the harvest click handlers and workers write into the main window: the log box, the two
// harvest buttons and the message boxes. The GUI implements it by handing each call to the
// window's thread; tests record the calls. The rows themselves go to SegmentList and OverdueSet.
#include "text/text.h"

namespace cheyu {

enum class HarvestButton {
  Segments,  // 按钮3 "采集号段"
  Overdue,   // 按钮2 "采集逾期"
};

enum class HarvestIcon {
  Information,
  Stop,  // the error icon
};

class HarvestControls {
 public:
  virtual ~HarvestControls() = default;
  // A line of the operation log, stamped with the time of day.
  virtual void WriteLog(const Text& text) = 0;
  virtual void SetButtonEnabled(HarvestButton button, bool enabled) = 0;
  // A modal box owned by the main window.
  virtual void ShowMessage(const Text& text, const Text& title, HarvestIcon icon) = 0;
};

}  // namespace cheyu
