/*
 * Merges one harvest into the history of a single authority and plate type: plates seen are added
 * or refreshed, and present ones missing from `seen` are marked gone. Rows of other groups stay
 * untouched, and `changed` collects the indexes of the rows altered or added.
 */
#include "session/number_history.h"

#include <unordered_map>
#include <unordered_set>

namespace cheyu {

HistoryMerge MergeHarvest(std::vector<NumberHistoryRow>& rows, const Text& authority,
                          const Text& plateType, const std::vector<Text>& seen,
                          const std::string& now) {
  HistoryMerge merge;
  // The keys are views into the plates held by `rows`, so `rows` must not grow while this map is
  // in use; new rows wait in `fresh`.
  std::unordered_map<std::string_view, std::size_t> known;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].authority == authority && rows[i].plateType == plateType) {
      known.emplace(rows[i].plate, i);
    }
  }
  merge.firstHarvest = known.empty();
  std::unordered_set<Text> taken;
  std::vector<NumberHistoryRow> fresh;
  for (const Text& plate : seen) {
    if (plate.empty() || !taken.insert(plate).second) continue;
    auto it = known.find(plate);
    if (it == known.end()) {
      fresh.push_back({authority, plateType, plate, now, now, {}, {}});
      merge.added.push_back(plate);
      continue;
    }
    NumberHistoryRow& row = rows[it->second];
    if (!row.Present()) {
      row.backAt = now;
      merge.back.push_back(plate);
    }
    row.lastSeen = now;
    merge.changed.push_back(it->second);
  }
  for (std::size_t index = 0; index < rows.size(); ++index) {
    NumberHistoryRow& row = rows[index];
    if (row.authority != authority || row.plateType != plateType) continue;
    if (row.Present() && !taken.contains(row.plate)) {
      row.goneAt = now;
      merge.gone.push_back(row.plate);
      merge.changed.push_back(index);
    }
  }
  for (NumberHistoryRow& row : fresh) {
    // The size before the push is the new row's index: after 10 rows, two fresh ones get 10 and
    // 11.
    merge.changed.push_back(rows.size());
    rows.push_back(std::move(row));
  }
  return merge;
}

}  // namespace cheyu
