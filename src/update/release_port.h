#pragma once
// The user-facing side of the release check, implemented by the GUI (and by tests).
// Its message box returns when it was confirmed.
#include "text/message_port.h"
#include "update/release_info.h"

namespace cheyu {

class ReleasePort : public MessagePort {
 public:
  // Opens UpdateWindow modally for `info`; returns when the window has closed (after the
  // installation, or when the user closed it).
  virtual void RunUpdateWindow(const ReleaseInfo& info) = 0;
};

}  // namespace cheyu
