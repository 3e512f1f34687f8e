#include "app/time/clock.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "platform/local_time.h"

namespace cheyu {

double Clock::SteadySeconds() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

LocalDateTime SystemClock::Now() const {
  const std::optional<std::tm> tm = LocalTime(std::time(nullptr));
  if (!tm) return {};
  return {tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour,
          tm->tm_min,         tm->tm_sec,     true};
}

}  // namespace cheyu
