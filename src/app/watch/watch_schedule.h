#pragma once
// When 盯号 runs its next harvest, and what a run's ending means for the watch. Times are the
// clock's steady seconds. Window thread only.
#include <optional>

namespace cheyu {

// How a watch run ended.
enum class WatchOutcome {
  Complete,      // every page read: the history was merged
  LoginExpired,  // the site answered with something other than its data (the login page)
  SiteDown,      // no answer, or an HTTP error
  Incomplete,    // a later page failed, or the paging guard stopped it: nothing merged
  Stopped,       // the program is closing
};

// What the window is to say after a run.
struct WatchNotes {
  bool paused = false;    // "盯号已暂停：…" with its alert, once per expiry
  bool resumed = false;   // the first complete run after a pause
  bool outage = false;    // the first failed run of an outage
  bool siteBack = false;  // the first complete run after an outage
};

class WatchSchedule {
 public:
  // A page that is not yet a logged-in page of the region is looked at again this often.
  static constexpr double kNotReadyRetrySeconds = 2.0;

  explicit WatchSchedule(double intervalSeconds) : interval_(intervalSeconds) {}

  // The box is ticked (or was ticked at the last close): the first run goes as soon as the
  // browser holds a logged-in page of the region and no manual harvest runs.
  void Start(double now);
  // 停止盯号 or the box unticked: no further run starts (one in flight ends by itself).
  void Stop();
  void SetInterval(double seconds, double now);

  bool On() const { return on_; }
  bool Running() const { return running_; }
  bool Paused() const { return paused_; }
  double interval() const { return interval_; }
  // When the next run is due; nothing while off or running.
  std::optional<double> NextRun() const;

  // Whether a run is to start now. While paused it starts only once the browser has loaded a
  // page since the pause (the user logged in again); a manual harvest keeps it waiting.
  bool Due(double now, bool manualHarvestRunning) const;
  // The page held no logged-in page of the region at due time.
  void NotReady(double now);
  void RunStarted();
  WatchNotes RunEnded(WatchOutcome outcome, double now);
  // The browser finished loading a page.
  void PageLoaded() { pageLoadedSincePause_ = true; }

 private:
  double interval_;
  bool on_ = false;
  bool running_ = false;
  bool paused_ = false;
  bool pageLoadedSincePause_ = false;
  bool outage_ = false;
  double next_ = 0;
  double recheck_ = 0;
};

}  // namespace cheyu
