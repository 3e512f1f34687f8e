#pragma once
// The operation log: GBK text shown in the log box, emptied when it passes the cap.
#include <mutex>

#include "app/log/log_port.h"
#include "app/time/clock.h"
#include "app/time/format_time.h"
#include "text/text.h"

namespace cheyu {

class OperationLog {
 public:
  static constexpr size_t kCapBytes = 20000;

  OperationLog(const Clock& clock, const TimeLocale& locale);

  // Appends text + CR LF, stamped "hh:mm:ss >>> " with `withTime`. Empties the log first
  // when it holds more than the cap.
  void WriteLog(const Text& text, bool withTime = true);

  Text Contents() const;
  // Sets the observer and returns the text held at that moment, so that the observer
  // sees every later change exactly once.
  Text SetObserver(LogPort* observer);

 private:
  const Clock& clock_;
  const TimeLocale& locale_;
  mutable std::mutex mutex_;
  Text text_;
  LogPort* observer_ = nullptr;
};

}  // namespace cheyu
