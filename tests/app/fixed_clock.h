/*
 * Supplies a clock and a locale whose answers the test chooses, so that formatted times do not
 * depend on the machine or the hour.
 */
#pragma once
#include "app/time/clock.h"
#include "app/time/format_time.h"

namespace cheyu::test {

class FixedClock : public Clock {
 public:
  explicit FixedClock(LocalDateTime t) : t_(t) {}
  LocalDateTime Now() const override { return t_; }
  void Set(LocalDateTime t) { t_ = t; }

 private:
  LocalDateTime t_;
};

class FixedLocale : public TimeLocale {
 public:
  explicit FixedLocale(bool h24) : h24_(h24) {}
  bool Uses24Hour() const override { return h24_; }

 private:
  bool h24_;
};

// Hour 14 tells the 24-hour form from the 12-hour one (02), and the one-digit fields show zero
// padding.
inline constexpr LocalDateTime kMarch7 = {2024, 3, 7, 14, 5, 9, true};

}  // namespace cheyu::test
