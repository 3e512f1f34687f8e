#pragma once
// What the harvest click handlers and workers write into the main window: the log box, the two
// harvest buttons and the message boxes. The GUI implements it by handing each call to the
// window's thread; tests record the calls. The rows themselves go to SegmentList and OverdueSet.
#include "text/message_port.h"

namespace cheyu {

enum class HarvestButton {
  Segments,  // 按钮3 "采集号段"
  Overdue,   // 按钮2 "采集逾期"
};

class HarvestControls : public MessagePort {
 public:
  // A line of the operation log, stamped with the time of day.
  virtual void WriteLog(const Text& text) = 0;
  virtual void SetButtonEnabled(HarvestButton button, bool enabled) = 0;
};

}  // namespace cheyu
