/*
 * Stores the number history and the watch setting through a SQLite connection that each
 * HistoryTable owns from Open to its destructor. Open creates missing tables, while ReadOnly uses
 * a short-lived connection and writes nothing. Both read paths share ReadRows, and Write puts its
 * batch into one transaction that is kept whole or rolled back.
 */
#include "session/history_table.h"

#include <sqlite3.h>

#include <filesystem>

#include "files/file_io.h"

namespace cheyu {
namespace {

// The three-column primary key is what lets INSERT OR REPLACE in Write overwrite the row of the
// same number. The CHECK on `k` holds watch_setting to a single row. All history columns are NOT
// NULL, so a time not yet set is stored as an empty value.
constexpr const char* kTables = R"(
CREATE TABLE IF NOT EXISTS number_history(authority BLOB NOT NULL, plate_type BLOB NOT NULL,
    plate BLOB NOT NULL, first_seen TEXT NOT NULL, last_seen TEXT NOT NULL,
    gone_at TEXT NOT NULL, back_at TEXT NOT NULL, PRIMARY KEY(authority, plate_type, plate));
CREATE TABLE IF NOT EXISTS watch_setting(k INTEGER PRIMARY KEY CHECK (k = 0),
    watch_on INTEGER NOT NULL, interval_minutes INTEGER NOT NULL, segments_too INTEGER NOT NULL);
)";

constexpr int kBusyMs = 2000;

Text Blob(sqlite3_stmt* s, int i) {
  const void* p = sqlite3_column_blob(s, i);
  return p ? Text(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
           : Text();
}

// Used for the TEXT columns as well: SQLite keeps a bound blob a blob there, so it does not
// compare equal to a text literal in SQL. The bytes are not copied and must outlive the step.
void Bind(sqlite3_stmt* s, int i, std::string_view v) {
  sqlite3_bind_blob(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}

// The rows of the table; false when it cannot be read (a missing table is an empty history).
bool ReadRows(sqlite3* db, std::vector<NumberHistoryRow>& rows) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT authority, plate_type, plate, first_seen, last_seen, gone_at, "
                         "back_at FROM number_history ORDER BY first_seen, rowid",
                         -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    // A read-only connection cannot add the table, so its absence shows up here as a prepare
    // error. Only the message tells that case, which counts as success with no rows, from a real
    // failure.
    const char* message = sqlite3_errmsg(db);
    return message && std::string_view(message).find("no such table") != std::string_view::npos;
  }
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    rows.push_back(
        {Blob(s, 0), Blob(s, 1), Blob(s, 2), Blob(s, 3), Blob(s, 4), Blob(s, 5), Blob(s, 6)});
  }
  sqlite3_finalize(s);
  return rc == SQLITE_DONE;
}

}  // namespace

std::unique_ptr<HistoryTable> HistoryTable::Open(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathFromUtf8(path), ec)) return nullptr;
  sqlite3* db = nullptr;
  // The comma expression sets the busy timeout before the tables are created, so that statement
  // already waits up to kBusyMs for a lock. Without SQLITE_OPEN_CREATE a missing file is not made.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
          SQLITE_OK ||
      (sqlite3_busy_timeout(db, kBusyMs),
       sqlite3_exec(db, kTables, nullptr, nullptr, nullptr) != SQLITE_OK)) {
    // SQLite can hand back a connection even when opening failed, so it is closed here too;
    // closing null does nothing.
    sqlite3_close_v2(db);
    return nullptr;
  }
  return std::unique_ptr<HistoryTable>(new HistoryTable(db));
}

std::optional<std::vector<NumberHistoryRow>> HistoryTable::ReadOnly(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathFromUtf8(path), ec)) return std::nullopt;
  sqlite3* db = nullptr;
  std::optional<std::vector<NumberHistoryRow>> rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK) {
    sqlite3_busy_timeout(db, kBusyMs);
    // Rows go into a local vector first, so a read that breaks off halfway returns nothing instead
    // of a partial history.
    std::vector<NumberHistoryRow> read;
    if (ReadRows(db, read)) rows = std::move(read);
  }
  sqlite3_close_v2(db);
  return rows;
}

HistoryTable::~HistoryTable() { sqlite3_close_v2(db_); }

std::vector<NumberHistoryRow> HistoryTable::Rows() {
  std::vector<NumberHistoryRow> rows;
  // Drops a partial read; the caller gets the same empty vector for an error as for an empty
  // history.
  if (!ReadRows(db_, rows)) rows.clear();
  return rows;
}

bool HistoryTable::Write(std::span<const NumberHistoryRow> rows) {
  // IMMEDIATE takes the write lock up front, so a competing writer is waited for here and not in
  // the middle of the batch.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  sqlite3_stmt* s = nullptr;
  bool ok =
      sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO number_history VALUES (?, ?, ?, ?, ?, ?, ?)",
                         -1, &s, nullptr) == SQLITE_OK;
  for (const NumberHistoryRow& r : rows) {
    if (!ok) break;
    Bind(s, 1, r.authority);
    Bind(s, 2, r.plateType);
    Bind(s, 3, r.plate);
    Bind(s, 4, r.firstSeen);
    Bind(s, 5, r.lastSeen);
    Bind(s, 6, r.goneAt);
    Bind(s, 7, r.backAt);
    ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  // Reached after a failed insert or a failed COMMIT. A COMMIT refused as busy leaves the
  // transaction open, and the next BEGIN on this connection would then fail.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// Empty both when no setting has been saved and when the read fails.
std::optional<WatchSetting> HistoryTable::Setting() {
  sqlite3_stmt* s = nullptr;
  std::optional<WatchSetting> setting;
  if (sqlite3_prepare_v2(db_, "SELECT watch_on, interval_minutes, segments_too FROM watch_setting",
                         -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    setting = WatchSetting{sqlite3_column_int(s, 0) != 0, sqlite3_column_int(s, 1),
                           sqlite3_column_int(s, 2) != 0};
  }
  sqlite3_finalize(s);
  return setting;
}

bool HistoryTable::WriteSetting(const WatchSetting& setting) {
  sqlite3_stmt* s = nullptr;
  // The key is fixed at 0, so each save replaces the previous one.
  bool ok = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO watch_setting VALUES (0, ?, ?, ?)", -1,
                               &s, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_int(s, 1, setting.on ? 1 : 0);
    sqlite3_bind_int(s, 2, setting.intervalMinutes);
    sqlite3_bind_int(s, 3, setting.segmentsToo ? 1 : 0);
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  sqlite3_finalize(s);
  return ok;
}

}  // namespace cheyu
