#pragma once
// The result counts of a query list, kept from the rows that changed: while a run answers a
// million rows, the counts line re-reads only the rows answered since it was last painted. A
// command that moves or replaces rows, or a change of many rows at once, is counted anew.
#include <cstdint>
#include <vector>

#include "lists/changed_rows.h"
#include "lists/query_list.h"
#include "lists/result_kind.h"

namespace cheyu {

class ResultTally {
 public:
  explicit ResultTally(QueryList& list);
  ~ResultTally();
  ResultTally(const ResultTally&) = delete;
  ResultTally& operator=(const ResultTally&) = delete;

  // The counts of the list as it is now; the list may change meanwhile (from one thread).
  const ResultCounts& Counts();

 private:
  void CountAll();
  // Counts `row` at `index` as its kind now, in place of the kind it was counted as.
  void Recount(std::size_t index, const QueryRowView& row);

  QueryList& list_;
  ChangedRows changed_;
  std::vector<std::uint8_t> kinds_;  // by row, as counted
  ResultCounts counts_;
  std::uint64_t layout_ = 0;  // the list's Layout() kinds_ belong to
  bool counted_ = false;
};

}  // namespace cheyu
