#pragma once
// The release check's notice box and update window.
#include "update/release_port.h"
#include "update/update_session.h"

namespace cheyu {

class AppState;
class InstanceMarker;

class QtReleasePort : public ReleasePort {
 public:
  explicit QtReleasePort(UpdateEnvironment env) : env_(std::move(env)) {}
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;
  void RunUpdateWindow(const ReleaseInfo& info) override;

 private:
  UpdateEnvironment env_;
};

// Start-up check 2 (app/startup/release_start.h) with this notice box and update window.
// `marker` is released just before the new copy starts.
bool RunReleaseCheck(AppState& state, InstanceMarker& marker);

}  // namespace cheyu
