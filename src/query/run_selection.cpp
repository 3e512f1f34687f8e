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

}  // namespace cheyu
