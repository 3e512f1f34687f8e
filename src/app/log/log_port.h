#pragma once
// What the operation log tells the log box: every change, in order, while the log's lock is
// held, so keep it short (the GUI queues the change to its thread).
#include "text/text.h"

namespace cheyu {

class LogPort {
 public:
  virtual ~LogPort() = default;
  virtual void Cleared() = 0;
  virtual void Appended(const Text& line) = 0;
};

}  // namespace cheyu
