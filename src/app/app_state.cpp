#include "app/app_state.h"

#include "net/http_request.h"

namespace cheyu {

AppState::AppState(Settings settings, const Clock& clock, const TimeLocale& locale)
    : settings_(std::move(settings)), clock_(clock), log_(clock, locale) {
  // Every HttpRequest of the process trusts the extra CA of the settings, if one is given.
  SetHttpCaBundle(settings_.caBundle);
}

AppState::~AppState() {
  std::vector<std::jthread> workers;
  {
    std::lock_guard lock(workersMutex_);
    workers.swap(workers_);
  }
  for (auto& w : workers) {
    w.request_stop();
    if (w.joinable()) w.join();
  }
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
