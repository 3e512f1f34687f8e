#include "app/startup/release_start.h"

#include "platform/paths.h"

namespace cheyu {

ReleaseCheckSettings MakeReleaseCheckSettings(const Settings& settings) {
  ReleaseCheckSettings check;
  check.releaseUrl = settings.releaseUrl;
  check.publicKeyHex = settings.releasePublicKey;
  check.caBundle = settings.caBundle;
  return check;
}

UpdateEnvironment MakeUpdateEnvironment(const Settings& settings, InstanceMarker& marker) {
  UpdateEnvironment env;
  env.target.runDirectory = RunDirectory();
  env.target.executablePath = ExecutablePath();
  env.target.suffix = ExecutableSuffix();
  env.caBundle = settings.caBundle;
  env.marker = &marker;
  return env;
}

bool StartUpReleaseCheck(AppState& state, ReleasePort& prompt) {
  ReleaseCheckResult r = ReleaseCheck(
      MakeReleaseCheckSettings(state.settings()),
      [&state](const Text& line) { state.log().WriteLog(line); }, prompt);
  state.SetRelease(r.info);
  return r.decision == ReleaseDecision::GoOn;
}

}  // namespace cheyu
