#pragma once
// The inputs of the main window in the session store: put back at start (each combo box once
// its fill has brought the stored entry) and handed to the store whenever the user changes one.
#include <optional>

#include "session/session_contents.h"

namespace cheyu {

class MainWindow;

void KeepSessionInputs(MainWindow& window, std::optional<SessionInputs> restored);

}  // namespace cheyu
