#pragma once
// The one way the core shows the user a message box: owned by the main window, shown from
// whichever thread finishes the work. The GUI hands it to the window's thread; tests record it.
#include "text/text.h"

namespace cheyu {

enum class MessageIcon {
  Information,
  Warning,
  Stop,  // the error icon
};

class MessagePort {
 public:
  virtual ~MessagePort() = default;
  // A modal box with an OK button.
  virtual void ShowMessage(const Text& text, const Text& title, MessageIcon icon) = 0;
};

}  // namespace cheyu
