#pragma once
// A second copy ends at once ("请勿重复打开！"), and the user wants the running one: the running
// copy listens on a local socket in the folder of its single-instance marker (the user's own),
// and a second copy's call brings its window to the front.
#include <string>

class QWidget;

namespace cheyu {

// From now on a call to this copy shows `window` in front (restored when minimised).
// `markerFolder` is InstanceMarker::Folder() (UTF-8; empty on Windows: a pipe of this user).
void BringToFrontOnRequest(QWidget& window, const std::string& markerFolder);

// Asks the copy that holds the marker to show its window; false when none answered in time.
bool AskRunningCopyToFront(const std::string& markerFolder);

}  // namespace cheyu
