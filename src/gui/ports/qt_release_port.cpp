#include "gui/ports/qt_release_port.h"

#include "app/startup/release_start.h"
#include "app/state/app_state.h"
#include "gui/base/message_boxes.h"
#include "gui/ports/qt_update_window_port.h"
#include "gui/update/update_window.h"

namespace cheyu {

void QtReleasePort::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  // The main window does not exist yet: the box has no owner.
  cheyu::ShowMessage(nullptr, text, title, icon);
}

void QtReleasePort::RunUpdateWindow(const ReleaseInfo& info) {
  UpdateWindow window;
  window.setObjectName("UpdateWindow");
  QtUpdateWindowPort port(window);
  {
    // The session goes first: its download thread queues to the window until it is joined.
    UpdateSession session(info, env_, port);
    window.Attach(&session);
    session.Open();
    window.exec();
    window.Attach(nullptr);
  }
}

bool RunReleaseCheck(AppState& state, InstanceMarker& marker) {
  QtReleasePort prompt(MakeUpdateEnvironment(state.settings(), marker));
  return StartUpReleaseCheck(state, prompt);
}

}  // namespace cheyu
