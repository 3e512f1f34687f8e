#pragma once
// InitWorker: the one-off start-up fills of the main window, on their own thread.
#include <stop_token>

#include "app/startup/shell_port.h"
#include "app/state/app_state.h"

namespace cheyu {

// The region fill: 组合框1 gets the region rows (entry 0 current), the site table is built.
void RegionFill(AppState& state, ShellPort& controls);

// Runs the start-up fills in order on the calling thread; once `stop` is requested (the
// program is closing) the steps still to come are left out.
void InitWorker(AppState& state, ShellPort& controls, std::stop_token stop = {});

// Starts InitWorker on a worker of `state` and returns at once.
void StartInitWorker(AppState& state, ShellPort& controls);

// The main window has been built: the data folder is made and InitWorker starts. A data folder
// that cannot be made is not reported here: the overdue harvest says so.
void MainWindowOpened(AppState& state, ShellPort& controls);

}  // namespace cheyu
