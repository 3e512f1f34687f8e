#include "app/watch/watch_schedule.h"

#include <algorithm>

namespace cheyu {

void WatchSchedule::Start(double now) {
  if (on_) return;
  on_ = true;
  paused_ = false;
  outage_ = false;
  next_ = now;
  recheck_ = now;
}

void WatchSchedule::Stop() {
  on_ = false;
  paused_ = false;
}

void WatchSchedule::SetInterval(double seconds, double now) {
  if (on_ && !running_) next_ = std::min(next_, now + seconds);
  interval_ = seconds;
}

std::optional<double> WatchSchedule::NextRun() const {
  if (!on_ || running_) return std::nullopt;
  return next_;
}

bool WatchSchedule::Due(double now, bool manualHarvestRunning) const {
  if (!on_ || running_ || manualHarvestRunning) return false;
  if (now < next_ || now < recheck_) return false;
  return !paused_ || pageLoadedSincePause_;
}

void WatchSchedule::NotReady(double now) {
  recheck_ = now + std::min(kNotReadyRetrySeconds, interval_);
}

void WatchSchedule::RunStarted() { running_ = true; }

WatchNotes WatchSchedule::RunEnded(WatchOutcome outcome, double now) {
  running_ = false;
  WatchNotes notes;
  next_ = now + interval_;
  switch (outcome) {
    case WatchOutcome::Complete:
      notes.resumed = paused_;
      notes.siteBack = outage_;
      paused_ = false;
      outage_ = false;
      break;
    case WatchOutcome::LoginExpired:
      notes.paused = !paused_;
      notes.siteBack = outage_;  // the site answers, if only with its login page
      outage_ = false;
      paused_ = true;
      pageLoadedSincePause_ = false;
      break;
    case WatchOutcome::SiteDown:
      notes.outage = !outage_;
      outage_ = true;
      break;
    case WatchOutcome::Incomplete:
    case WatchOutcome::Stopped:
      break;
  }
  return notes;
}

}  // namespace cheyu
