#pragma once
// Collects which rows of a list changed since they were last taken, from the list's change
// hook, so that a sorted or filtered view re-reads only those rows. A change of many rows at once
// (全选, a new run) and every command that moves or replaces rows are taken as "all rows".
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "lists/list_port.h"
#include "lists/query_view.h"

namespace cheyu {

class ChangedRows : public ListPort {
 public:
  // Any thread.
  void ListChanged(const ListChange& change) override;
  // The rows changed since the last take, in order, runs of rows joined; every row when too
  // many changed.
  std::vector<RowRange> Take();

 private:
  static constexpr std::size_t kManyRows = 4096;

  std::mutex mutex_;
  std::vector<std::uint8_t> changed_;  // by row
  std::size_t count_ = 0;              // rows marked in changed_
  std::size_t low_ = SIZE_MAX;         // every marked row is in [low_, high_)
  std::size_t high_ = 0;
  bool all_ = false;
};

}  // namespace cheyu
