#pragma once
// What the harvest click handlers and workers tell the main window: log lines, whether a harvest
// of each kind can be started, and the message boxes. The GUI implements it by handing each call to
// the window's thread; tests record the calls. The rows themselves go to SegmentList and
// OverdueSet.
#include "text/message_port.h"

namespace cheyu {

enum class HarvestKind {
  Segments,  // 按钮3 "采集号段"
  Overdue,   // 按钮2 "采集逾期"
};

class HarvestPort : public MessagePort {
 public:
  // A line of the operation log, stamped with the time of day.
  virtual void WriteLog(const Text& text) = 0;
  // A harvest of `kind` can be started (false while one runs): its button takes clicks.
  virtual void SetStartable(HarvestKind kind, bool startable) = 0;
};

}  // namespace cheyu
