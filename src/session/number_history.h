#pragma once
// The history of the overdue numbers: every number a harvest of an authority and plate type has
// brought, when it was first and last seen, when it was last gone and when it came back. One
// row per number: a number that goes and comes back keeps its row and gets both times.
#include <cstddef>
#include <string>
#include <vector>

#include "text/text.h"

namespace cheyu {

// Times are local "yyyy-MM-dd HH:mm:ss" texts (ASCII), so they sort and compare as text.
struct NumberHistoryRow {
  Text authority;  // glbm
  Text plateType;  // hpzl
  Text plate;
  std::string firstSeen;
  std::string lastSeen;
  std::string goneAt;  // when it last left the site; empty until then
  std::string backAt;  // when it last came back after being gone; empty until then
  bool Present() const { return goneAt.empty() || backAt > goneAt; }
  friend bool operator==(const NumberHistoryRow&, const NumberHistoryRow&) = default;
};

struct HistoryMerge {
  std::vector<Text> added;  // never seen before, in harvest order
  std::vector<Text> back;   // gone at the previous harvest, seen again
  std::vector<Text> gone;   // seen before, missing now
  // The rows (indices into the merged rows) this harvest changed, to be written.
  std::vector<std::size_t> changed;
  // No earlier harvest of this authority and plate type: nothing is new to it.
  bool firstHarvest = false;
};

// Merges a complete harvest of `authority`/`plateType` at `now` into `rows`: numbers seen get
// `now` as last seen (and first seen when new; a gone one comes back with `now`); present
// numbers of the same authority and plate type that the harvest lacks are gone at `now`.
// Empty entries and repeats in `seen` count once or not at all; rows of other authorities and
// plate types are left alone.
HistoryMerge MergeHarvest(std::vector<NumberHistoryRow>& rows, const Text& authority,
                          const Text& plateType, const std::vector<Text>& seen,
                          const std::string& now);

}  // namespace cheyu
