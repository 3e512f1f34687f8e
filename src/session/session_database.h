#pragma once
// The file of the session store, session.sqlite3: opening it (a file that cannot be used is moved
// aside, never deleted), reading it whole and writing its parts, each write in the caller's
// transaction. One thread uses an object at a time.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "session/session_contents.h"

struct sqlite3;

namespace cheyu {

inline constexpr char kSessionFileName[] = "session.sqlite3";
// PRAGMA user_version of the layout this program writes.
inline constexpr int kSessionSchemaVersion = 1;

class SessionDatabase {
 public:
  // Why Open found no usable file.
  struct Opened {
    std::unique_ptr<SessionDatabase> database;  // null when no database could be opened
    SessionContents contents;                   // what the file held
    std::string movedAside;  // the name the unusable old file now has, if one was moved (UTF-8)
  };

  // Opens or creates `path` (UTF-8) and reads it. A file that is not a database, is damaged or
  // has a schema version this program does not know is renamed with a time stamp, and a new
  // empty database takes its place.
  static Opened Open(const std::string& path);

  // Reads `path` without changing anything (no file is made or moved); nothing when it cannot
  // be read as this program's session.
  static std::optional<SessionContents> ReadOnly(const std::string& path);

  ~SessionDatabase();
  SessionDatabase(const SessionDatabase&) = delete;
  SessionDatabase& operator=(const SessionDatabase&) = delete;

  bool Begin();
  bool Commit();
  void Rollback();

  // Writes rows at indices first, first + 1, … over what is there.
  bool WriteQueryRows(std::size_t first, std::span<const QueryRowRecord> rows);
  // Drops the rows from index `size` on.
  bool TruncateQueryRows(std::size_t size);
  bool WriteSegments(std::span<const SegmentRow> rows);
  bool WriteOverdue(const OverdueRecord& record);
  bool WriteInputs(const SessionInputs& inputs);
  bool WriteResumeRow(std::optional<std::size_t> row);
  bool WriteChoice(const ChoiceRecord& record);

 private:
  explicit SessionDatabase(sqlite3* db) : db_(db) {}
  bool Exec(const char* sql);

  sqlite3* db_;
};

}  // namespace cheyu
