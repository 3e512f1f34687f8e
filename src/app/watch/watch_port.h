#pragma once
// What a watch run tells the window: its log lines (as a harvest's, through HarvestPort; the
// run never enables or disables a harvest button) and how it ended, with the wanted numbers it
// found. The GUI queues RunEnded to the window's thread.
#include <cstdint>
#include <vector>

#include "app/watch/watch_schedule.h"
#include "harvest/harvest_port.h"
#include "text/text.h"

namespace cheyu {

// A wanted number new since the previous run, and its row in 超级列表框3.
struct WatchFind {
  Text plate;
  Text why;  // "符合规律XXAAB", "包含8" or empty
  std::uint32_t row = 0;
};

struct WatchRunReport {
  WatchOutcome outcome = WatchOutcome::Complete;
  std::vector<WatchFind> finds;
};

class WatchPort : public HarvestPort {
 public:
  virtual void RunEnded(WatchRunReport report) = 0;
};

}  // namespace cheyu
