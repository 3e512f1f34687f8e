#include "app/init_worker.h"

#include "app/info_fetch.h"
#include "platform/paths.h"

namespace cheyu {

void RegionFill(AppState& state, ShellControls& controls) {
  controls.SetRegionEntries(RegionCatalogue());
  state.SetSites(state.settings().sites);
}

void InitWorker(AppState& state, ShellControls& controls, std::stop_token stop) {
  RegionFill(state, controls);
  if (stop.stop_requested()) return;
  InfoFetch(state, controls, stop);
}

void StartInitWorker(AppState& state, ShellControls& controls) {
  state.StartWorker(
      [&state, &controls](std::stop_token stop) { InitWorker(state, controls, stop); });
}

void MainWindowOpened(AppState& state, ShellControls& controls) {
  MakeDirectories(DataDirectory());
  StartInitWorker(state, controls);
}

}  // namespace cheyu
