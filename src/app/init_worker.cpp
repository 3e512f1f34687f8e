#include "app/init_worker.h"

#include "app/info_fetch.h"
#include "platform/paths.h"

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

void MainWindowOpened(AppState& state, ShellControls& controls) {
  MakeDirectories(DataDirectory());
  StartInitWorker(state, controls);
}

}  // namespace cheyu
