#include "app/time/clock.h"

#include <chrono>
#include <ctime>

namespace cheyu {

double Clock::SteadySeconds() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

LocalDateTime SystemClock::Now() const {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  if (localtime_s(&tm, &now) != 0) return {};
#else
  if (!localtime_r(&now, &tm)) return {};
#endif
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, true};
}

}  // namespace cheyu
