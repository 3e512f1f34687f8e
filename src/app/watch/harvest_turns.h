#pragma once
// A watch run and a manual harvest never run at once: a click of 采集逾期 or 采集号段 during a
// watch run waits for the run's end, and a run that falls due during a manual harvest waits for
// the harvest's end. Window thread only.
#include <functional>
#include <utility>
#include <vector>

namespace cheyu {

class HarvestTurns {
 public:
  // True when the click may go on now; otherwise it is kept and run by WatchEnded.
  bool ClickMayRun(std::function<void()> click) {
    if (!watchRunning_) return true;
    waiting_.push_back(std::move(click));
    return false;
  }
  bool WatchRunning() const { return watchRunning_; }
  void WatchStarted() { watchRunning_ = true; }
  // The clicks that waited, in their order, to be run now.
  std::vector<std::function<void()>> WatchEnded() {
    watchRunning_ = false;
    return std::exchange(waiting_, {});
  }

 private:
  bool watchRunning_ = false;
  std::vector<std::function<void()>> waiting_;
};

}  // namespace cheyu
