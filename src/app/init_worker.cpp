#include "app/init_worker.h"

#include "app/info_fetch.h"

namespace cheyu {

void RegionFill(AppState& state, ShellControls& controls) {
  controls.SetRegionEntries(RegionCatalogue());
  state.SetSites(state.settings().sites);
}

void InitWorker(AppState& state, ShellControls& controls) {
  RegionFill(state, controls);
  InfoFetch(state, controls);
}

void StartInitWorker(AppState& state, ShellControls& controls) {
  state.StartWorker([&state, &controls] { InitWorker(state, controls); });
}

}  // namespace cheyu
