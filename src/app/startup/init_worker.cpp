#include "app/startup/init_worker.h"

#include "app/startup/info_fetch.h"
#include "platform/paths.h"

namespace cheyu {

void RegionFill(AppState& state, ShellPort& controls) {
  controls.SetRegionEntries(RegionCatalogue());
  state.SetSites(state.settings().sites);
}

void InitWorker(AppState& state, ShellPort& controls, std::stop_token stop) {
  RegionFill(state, controls);
  if (stop.stop_requested()) return;
  InfoFetch(state, controls, stop);
}

void StartInitWorker(AppState& state, ShellPort& controls) {
  state.StartWorker(
      [&state, &controls](std::stop_token stop) { InitWorker(state, controls, stop); });
}

void MainWindowOpened(AppState& state, ShellPort& controls) {
  MakeDirectories(DataDirectory());
  StartInitWorker(state, controls);
}

}  // namespace cheyu
