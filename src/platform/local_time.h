#pragma once
// The calendar fields of a moment in the user's time zone.
#include <ctime>
#include <optional>

namespace cheyu {

// Nothing when the platform cannot convert `moment`.
std::optional<std::tm> LocalTime(std::time_t moment);

}  // namespace cheyu
