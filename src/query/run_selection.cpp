#include "query/run_selection.h"

namespace cheyu {

std::vector<std::uint32_t> UnansweredRows(const QueryList& list) {
  // Colours are read row by row after the visit: Visit holds the list's lock.
  std::vector<std::uint32_t> rows;
  std::uint32_t index = 0;
  list.Visit([&](const QueryRowView& row) {
    if (row.status == RowStatus::None) rows.push_back(index);
    ++index;
  });
  std::vector<std::uint32_t> unanswered;
  unanswered.reserve(rows.size());
  for (std::uint32_t row : rows) {
    auto colour = list.CellColourAt(row, kPlateColumn);
    if (!colour || colour->background != kColourOverdue) unanswered.push_back(row);
  }
  return unanswered;
}

std::vector<std::uint32_t> RowsNotStarted(const QueryRun& stopped, std::size_t listSize) {
  std::vector<std::uint32_t> rows;
  if (stopped.wholeList) {
    for (std::size_t row = stopped.nextRow; row < listSize; ++row)
      rows.push_back(static_cast<std::uint32_t>(row));
  } else if (stopped.nextRow < stopped.plan.size()) {
    rows.assign(stopped.plan.begin() + static_cast<std::ptrdiff_t>(stopped.nextRow),
                stopped.plan.end());
  }
  return rows;
}

}  // namespace cheyu
