#pragma once
// The file of the session store, session.sqlite3: opening it (only a file SQLite reports as
// damaged, or one of another layout, is moved aside, never deleted, after what can still be read
// is taken out of it), reading it whole and writing its parts, each write in the caller's
// transaction. One thread uses an object at a time.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "session/session_contents.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cheyu {

inline constexpr char kSessionFileName[] = "session.sqlite3";
// PRAGMA user_version of the layout this program writes.
inline constexpr int kSessionSchemaVersion = 1;
// A new file's page size. Files made before keep theirs (4096). A change spread over the whole
// list rewrites every page it touches: the same bytes in a quarter of the pages, log frames and
// writes of 4096-byte pages, and each page costs SQLite work of its own.
inline constexpr int kSessionPageSize = 16384;

// Why a session that could be read is not written this time.
enum class SessionReadOnlyCause {
  None,
  FolderReadOnly,  // the data folder cannot be written
  Busy,            // another process holds the file
  CannotWrite,     // the disk is full or the file cannot be written
};

// A query row and the index it is written at; the row is the caller's.
struct IndexedQueryRow {
  std::size_t index;
  const QueryRowRecord* row;
};

class SessionDatabase {
 public:
  struct Opened {
    // Null when nothing will be written this time (see readOnly) or no file could be opened.
    std::unique_ptr<SessionDatabase> database;
    SessionContents contents;  // what the file held
    // The name the damaged old file now has, if one was moved aside (UTF-8).
    std::string movedAside;
    // Rows of both lists read back from the damaged file into the new one.
    std::size_t salvagedRows = 0;
    // Set when contents were read but the file is not written this time.
    SessionReadOnlyCause readOnly = SessionReadOnlyCause::None;
    // The stored query rows were not numbered 0…n−1, or what was salvaged could not be written:
    // both lists are to be written whole before any single row.
    bool rewriteLists = false;
  };

  // Opens or creates `path` (UTF-8) and reads it. A file SQLite reports as damaged, or of a
  // layout this program does not know, has what can be read taken out of it, is renamed with a
  // time stamp, and a new database holding what was read takes its place. A file that is only
  // held by another process or cannot be written for the moment is tried again for about a
  // second and then read without writing.
  static Opened Open(const std::string& path);

  // Reads `path` without changing anything (no file is made or moved), also in a folder that
  // cannot be written; nothing when it cannot be read as this program's session.
  static std::optional<SessionContents> ReadOnly(const std::string& path);

  ~SessionDatabase();
  SessionDatabase(const SessionDatabase&) = delete;
  SessionDatabase& operator=(const SessionDatabase&) = delete;

  bool Begin();
  bool Commit();
  void Rollback();

  // Writes rows at indices first, first + 1, … over what is there.
  bool WriteQueryRows(std::size_t first, std::span<const QueryRowRecord> rows);
  // Writes each row over what is at its index.
  bool WriteQueryRows(std::span<const IndexedQueryRow> rows);
  // Keeps only the rows at indices 0 … size − 1.
  bool TruncateQueryRows(std::size_t size);
  bool WriteSegments(std::span<const SegmentRow> rows);
  bool WriteOverdue(const OverdueRecord& record);
  bool WriteInputs(const SessionInputs& inputs);
  bool WriteChoice(const ChoiceRecord& record);

  // From `deadline` on, every statement in progress or started ends with an error (and waiting
  // for another process's lock ends too): the store's last write at close.
  void EndStatementsAt(std::chrono::steady_clock::time_point deadline);
  // The write-ahead log stays beside the file at close instead of being folded into it (a disk
  // that fails would only make the close wait).
  void KeepLogOnClose();

 private:
  explicit SessionDatabase(sqlite3* db);
  bool Exec(const char* sql);
  sqlite3_stmt* Prepared(sqlite3_stmt*& slot, const char* sql);
  // Writes `count` rows, row i being at(i) (an IndexedQueryRow).
  template <class At>
  bool WriteQueryRowsAt(std::size_t count, At at);

  sqlite3* db_;
  // Prepared once and bound for every row, or for every kRowsPerStatement rows.
  sqlite3_stmt* writeRow_ = nullptr;
  sqlite3_stmt* writeRows_ = nullptr;
  sqlite3_stmt* truncate_ = nullptr;
  std::atomic<std::chrono::steady_clock::rep> deadline_;
};

}  // namespace cheyu
