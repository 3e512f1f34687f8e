#include "lists/result_tally.h"

#include <algorithm>

namespace cheyu {

ResultTally::ResultTally(QueryList& list) : list_(list) { list_.AddObserver(&changed_); }

ResultTally::~ResultTally() { list_.RemoveObserver(&changed_); }

void ResultTally::CountAll() {
  kinds_.clear();
  counts_ = {};
  layout_ = list_.Visit(0, SIZE_MAX, [&](const QueryRowView& row) {
    const auto kind = static_cast<std::uint8_t>(ClassifyRow(row));
    kinds_.push_back(kind);
    ++counts_.of[kind];
  });
  counted_ = true;
}

void ResultTally::Recount(std::size_t index, const QueryRowView& row) {
  const auto kind = static_cast<std::uint8_t>(ClassifyRow(row));
  --counts_.of[kinds_[index]];
  ++counts_.of[kind];
  kinds_[index] = kind;
}

const ResultCounts& ResultTally::Counts() {
  // Taken before the rows are read: a change made while they are read is read again next time.
  const std::vector<RowRange> changed = changed_.Take();
  const std::size_t known = kinds_.size();
  std::size_t total = 0;
  for (const RowRange& r : changed) {
    if (r.first < known) total += std::min(r.count, known - r.first);
  }
  if (!counted_ || list_.Layout() != layout_ || total > known / 2) {
    CountAll();
    return counts_;
  }
  for (const RowRange& r : changed) {
    std::size_t index = r.first;
    if (index >= known) continue;
    const std::size_t count = std::min(r.count, known - index);
    if (list_.Visit(index, count, [&](const QueryRowView& row) { Recount(index++, row); }) !=
        layout_) {
      CountAll();
      return counts_;
    }
  }
  // Appended rows.
  if (list_.Visit(known, SIZE_MAX, [&](const QueryRowView& row) {
        const auto kind = static_cast<std::uint8_t>(ClassifyRow(row));
        kinds_.push_back(kind);
        ++counts_.of[kind];
      }) != layout_) {
    CountAll();
  }
  return counts_;
}

}  // namespace cheyu
