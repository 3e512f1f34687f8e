#pragma once
// The order of release versions: numbers separated by dots ("2.10.0" follows "2.9.1"), missing
// trailing numbers counting as 0. The program itself compares versions as texts (any other
// version is an update); this order only keeps a publisher from releasing an older build.
#include <optional>
#include <string_view>

namespace cheyu {

// Negative, 0 or positive as `a` comes before, equals or follows `b`; nothing when either is
// not dotted numbers.
std::optional<int> CompareReleaseVersions(std::string_view a, std::string_view b);

}  // namespace cheyu
