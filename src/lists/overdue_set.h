#pragma once
// The overdue plate numbers of the last authority and plate type harvested, in harvest order
// (duplicates and empty entries allowed). Written by the overdue harvest, read by the query
// workers; one reader-writer lock guards it and no other lock is taken while it is held.
#include <cstddef>
#include <functional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu {

class OverdueSet {
 public:
  // Exclusive: emptying, loading and appending.
  void Clear();
  void Load(std::vector<Text> entries);  // replaces every entry
  void Append(Text entry);
  void Append(std::span<const Text> entries);

  // Shared: reading.
  std::size_t Size() const;
  bool Empty() const { return Size() == 0; }
  std::vector<Text> Entries() const;
  // Calls `read` with the entries while holding the shared lock (for building the day's file
  // without a copy); `read` must not call into this set.
  void Read(const std::function<void(const std::vector<Text>&)>& read) const;

  // True when an entry holds `plate` as a contiguous run of bytes starting on a character
  // boundary; the empty plate is in every non-empty entry and in no empty one. Scans in order
  // and stops at the first hit.
  bool InOverdueSet(std::string_view plate) const;

 private:
  mutable std::shared_mutex mutex_;
  std::vector<Text> entries_;
};

}  // namespace cheyu
