#pragma once
// Start-up check 2, the release check, as the program runs it: its settings and the update's
// environment come from the program's settings and the running executable.
#include "app/settings/settings.h"
#include "app/state/app_state.h"
#include "platform/instance_marker.h"
#include "update/release_check.h"
#include "update/update_session.h"

namespace cheyu {

// The manifest's address, its public key and the extra CA file of `settings`.
ReleaseCheckSettings MakeReleaseCheckSettings(const Settings& settings);

// Where an update installs (the running executable and its folder) and how it downloads;
// `marker` is released just before the new copy starts.
UpdateEnvironment MakeUpdateEnvironment(const Settings& settings, InstanceMarker& marker);

// Runs the release check with the settings and log of `state` (no window exists yet: the log
// lines wait until the main window shows them), keeps the release information in `state`, and
// tells whether start-up goes on to the main window (false: end the program).
bool StartUpReleaseCheck(AppState& state, ReleasePort& prompt);

}  // namespace cheyu
