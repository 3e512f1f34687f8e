#include "app/init_worker.h"

namespace cheyu {

void RegionFill(AppState& state, ShellControls& controls) {
  controls.SetRegionEntries(RegionCatalogue());
  state.SetSites(state.settings().sites);
}

void InitWorker(AppState& state, ShellControls& controls) {
  RegionFill(state, controls);
  // The information fetch follows the region fill.
}

void StartInitWorker(AppState& state, ShellControls& controls) {
  state.StartWorker([&state, &controls] { InitWorker(state, controls); });
}

}  // namespace cheyu
