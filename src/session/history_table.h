#pragma once
// The number history and the watch setting in tables of their own in session.sqlite3, over a
// connection of their own: the store's writer and this table never wait on each other for more
// than one short transaction. One thread at a time uses an object.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "session/number_history.h"

struct sqlite3;

namespace cheyu {

// 盯号 as the user left it.
struct WatchSetting {
  bool on = false;
  int intervalMinutes = 10;
  bool segmentsToo = false;  // 同时采集号段
  friend bool operator==(const WatchSetting&, const WatchSetting&) = default;
};

class HistoryTable {
 public:
  // Opens the session file `path` (UTF-8) that the store has made, adding the tables when they
  // are missing; null when it cannot be opened for writing.
  static std::unique_ptr<HistoryTable> Open(const std::string& path);
  // The history of `path` read without writing (cheyu-cli); nothing when it cannot be read. A
  // session without the table has an empty history.
  static std::optional<std::vector<NumberHistoryRow>> ReadOnly(const std::string& path);

  ~HistoryTable();
  HistoryTable(const HistoryTable&) = delete;
  HistoryTable& operator=(const HistoryTable&) = delete;

  std::vector<NumberHistoryRow> Rows();
  // Writes `rows` over the rows of the same number (one transaction); false when it failed.
  bool Write(std::span<const NumberHistoryRow> rows);
  std::optional<WatchSetting> Setting();
  bool WriteSetting(const WatchSetting& setting);

 private:
  explicit HistoryTable(sqlite3* db) : db_(db) {}
  sqlite3* db_;
};

}  // namespace cheyu
