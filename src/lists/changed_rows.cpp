#include "lists/changed_rows.h"

#include <algorithm>

namespace cheyu {

void ChangedRows::ListChanged(const ListChange& change) {
  std::lock_guard lock(mutex_);
  if (all_) return;
  // Appended rows are read anyway: the view knows how many rows it has seen.
  if (change.kind == ListChange::Kind::Inserted) return;
  if (change.kind != ListChange::Kind::Changed || change.count > kManyRows) {
    all_ = true;
    return;
  }
  const std::size_t end = change.first + change.count;
  if (end > changed_.size()) changed_.resize(std::max(end, changed_.size() * 2), 0);
  for (std::size_t r = change.first; r < end; ++r) {
    count_ += !changed_[r];
    changed_[r] = 1;
  }
  low_ = std::min(low_, change.first);
  high_ = std::max(high_, end);
}

std::vector<RowRange> ChangedRows::Take() {
  std::lock_guard lock(mutex_);
  std::vector<RowRange> ranges;
  if (all_) {
    ranges.push_back({0, SIZE_MAX});
  } else if (count_) {
    // One pass over a byte a row is far cheaper than sorting the rows; a run answers rows near
    // each other, so the pass covers only those between the first and the last changed.
    for (std::size_t r = low_; r < high_; ++r) {
      if (!changed_[r]) continue;
      changed_[r] = 0;
      if (!ranges.empty() && ranges.back().first + ranges.back().count == r) {
        ++ranges.back().count;
      } else {
        ranges.push_back({r, 1});
      }
    }
  }
  if (all_) std::fill(changed_.begin(), changed_.end(), 0);
  all_ = false;
  count_ = 0;
  low_ = SIZE_MAX;
  high_ = 0;
  return ranges;
}

}  // namespace cheyu
