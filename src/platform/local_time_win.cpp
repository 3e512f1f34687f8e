#include "platform/local_time.h"

namespace cheyu {

std::optional<std::tm> LocalTime(std::time_t moment) {
  std::tm local{};
  if (localtime_s(&local, &moment) != 0) return std::nullopt;
  return local;
}

}  // namespace cheyu
