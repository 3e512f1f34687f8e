#pragma once
// Local date and time with second precision, and the clock that supplies it (injectable).

namespace cheyu {

struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  bool valid = false;  // false when the platform could not convert the time
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() const = 0;
  // Seconds from a fixed point that never goes back (the elapsed time and rate of a run).
  virtual double SteadySeconds() const;
};

// The platform's local time.
class SystemClock : public Clock {
 public:
  LocalDateTime Now() const override;
};

}  // namespace cheyu
