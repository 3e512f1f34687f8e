#pragma once
// FormatTime: the locale-aware date and time texts of the log stamps and file names.
#include "app/time/clock.h"
#include "text/text.h"

namespace cheyu {

// Whether the user's locale shows times on the 24-hour clock.
class TimeLocale {
 public:
  virtual ~TimeLocale() = default;
  virtual bool Uses24Hour() const = 0;
};

// The user's own locale (Linux: its time format; Windows: its time setting).
const TimeLocale& UserTimeLocale();

// style 0..3 (others: 0) picks the column, kind 0..5 the entries (others: date and time).
Text FormatTime(const LocalDateTime& time, int style, int kind, const TimeLocale& locale);
// The same for the current local time of `clock` and the user's locale.
Text FormatTime(const Clock& clock, int style = 0, int kind = 0);

}  // namespace cheyu
