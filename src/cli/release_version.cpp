#include "cli/release_version.h"

#include <vector>

namespace cheyu {
namespace {

// The numbers of a version, each without leading zeros; nothing when it is not dotted numbers.
std::optional<std::vector<std::string_view>> Numbers(std::string_view version) {
  std::vector<std::string_view> out;
  while (true) {
    std::size_t dot = version.find('.');
    std::string_view part = version.substr(0, dot);
    if (part.empty()) return std::nullopt;
    for (char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    while (part.size() > 1 && part.front() == '0') part.remove_prefix(1);
    out.push_back(part);
    if (dot == std::string_view::npos) return out;
    version.remove_prefix(dot + 1);
  }
}

}  // namespace

std::optional<int> CompareReleaseVersions(std::string_view a, std::string_view b) {
  auto x = Numbers(a), y = Numbers(b);
  if (!x || !y) return std::nullopt;
  for (std::size_t i = 0; i < x->size() || i < y->size(); ++i) {
    std::string_view p = i < x->size() ? (*x)[i] : "0", q = i < y->size() ? (*y)[i] : "0";
    // Without leading zeros the longer number is the larger; of equal length, the text order.
    if (p.size() != q.size()) return p.size() < q.size() ? -1 : 1;
    if (int c = p.compare(q); c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

}  // namespace cheyu
