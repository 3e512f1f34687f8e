#pragma once
// The number history and the watch setting of the process: kept in memory for the views and
// written to the session file's own tables. Any thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/time/clock.h"
#include "session/history_table.h"
#include "session/number_history.h"

namespace cheyu {

// `time` as "yyyy-MM-dd HH:mm:ss", the form the history keeps.
std::string HistoryTime(const LocalDateTime& time);

class HistoryBook {
 public:
  // Reads the history of the session file `path` (UTF-8) and keeps it there from now on.
  void Open(const std::string& path);

  // Merges a complete overdue harvest (see MergeHarvest) and writes what it changed.
  HistoryMerge Merge(const Text& authority, const Text& plateType, const std::vector<Text>& seen,
                     const std::string& now);

  std::vector<NumberHistoryRow> Rows() const;
  // The numbers first seen on `day` ("yyyy-MM-dd"), and those gone now (今日新增, 已消失).
  std::unordered_set<Text> FirstSeenOn(const std::string& day) const;
  std::unordered_set<Text> Gone() const;
  // Counts every merge: a view of the history is stale when this moved.
  std::uint64_t Version() const;

  std::optional<WatchSetting> Setting() const;
  void SaveSetting(const WatchSetting& setting);

 private:
  mutable std::mutex mutex_;
  std::unique_ptr<HistoryTable> table_;
  std::vector<NumberHistoryRow> rows_;
  std::optional<WatchSetting> setting_;
  std::uint64_t version_ = 0;
};

}  // namespace cheyu
