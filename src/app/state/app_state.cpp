#include "app/state/app_state.h"

#include "net/http_request.h"

namespace cheyu {

AppState::AppState(Settings settings, const Clock& clock, const TimeLocale& locale)
    : settings_(std::move(settings)), clock_(clock), log_(clock, locale) {
  // Every HttpRequest of the process trusts the extra CA of the settings, if one is given.
  SetHttpCaBundle(settings_.caBundle);
}

AppState::~AppState() {
  shortlist_.RemoveObserver(&choiceWatcher_);
  std::vector<Worker> workers;
  {
    std::lock_guard lock(workersMutex_);
    workers.swap(workers_);
  }
  for (auto& w : workers) w.thread.request_stop();
  // Requests in flight end now, so that closing never waits for a slow peer.
  AbortHttpRequests();
  for (auto& w : workers) {
    if (w.thread.joinable()) w.thread.join();
  }
  ResumeHttpRequests();
}

void AppState::ReapFinishedWorkers() {
  std::erase_if(workers_, [](Worker& w) {
    if (!w.done->load()) return false;
    w.thread.join();  // it has returned from its routine; this only waits for the thread's exit
    return true;
  });
}

size_t AppState::WorkerCount() {
  std::lock_guard lock(workersMutex_);
  ReapFinishedWorkers();
  return workers_.size();
}

SiteTable AppState::Sites() const {
  std::shared_lock lock(sitesMutex_);
  return sites_;
}

void AppState::SetSites(SiteTable sites) {
  std::unique_lock lock(sitesMutex_);
  sites_ = std::move(sites);
}

}  // namespace cheyu
