#pragma once
// One run of 盯号: on the window's thread the page and cookies are read as 采集逾期 reads them;
// a worker then pages through the site's overdue numbers (the same reading and paging guard),
// puts a complete harvest into the OverdueSet, the day's file and the history, adds the wanted
// numbers that are new since the previous run to 超级列表框3 and reports how it ended.
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "app/clicks/harvest_clicks.h"
#include "app/state/app_state.h"
#include "app/watch/wanted_numbers.h"
#include "app/watch/watch_port.h"

namespace cheyu {

struct WatchRunInputs {
  int regionIndex = -1;                 // 组合框1
  std::optional<WantedNumbers> wanted;  // nothing: no number is wanted
  bool segmentsToo = false;             // 同时采集号段
  std::string dataDirectory;            // the day's overdue files (UTF-8)
};

// False when the browser holds no page of the region with an authority and plate type chosen
// (nothing is started, nothing is shown); true when the worker was started.
bool StartWatchRun(AppState& state, const WatchRunInputs& inputs, BrowserAccess browser,
                   const std::shared_ptr<WatchPort>& port);

// The worker's part, for tests: `url` is the overdue endpoint, `segmentUrl` and
// `segmentSuffix` the segment harvest's (empty: none).
struct WatchRunJob {
  Text url;
  Text cookies;
  Text authority;
  Text plateType;
  Text segmentUrl;
  Text segmentSuffix;
  std::optional<WantedNumbers> wanted;
  std::string dataDirectory;
};
WatchRunReport WatchRunWorker(AppState& state, const WatchRunJob& job, HarvestPort& controls,
                              std::stop_token stop);

}  // namespace cheyu
