#include "session/session_database.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "files/file_io.h"

namespace cheyu {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE segments(idx INTEGER PRIMARY KEY, segment BLOB NOT NULL,
                      release_time BLOB NOT NULL, checked INTEGER NOT NULL);
CREATE TABLE query_rows(idx INTEGER PRIMARY KEY, id INTEGER NOT NULL, plate BLOB NOT NULL,
                        column2 BLOB NOT NULL, flags INTEGER NOT NULL, colour INTEGER,
                        answered INTEGER NOT NULL);
CREATE TABLE overdue(k INTEGER PRIMARY KEY CHECK (k = 0), authority BLOB NOT NULL,
                     plate_type BLOB NOT NULL, day BLOB NOT NULL);
CREATE TABLE overdue_entries(idx INTEGER PRIMARY KEY, entry BLOB NOT NULL);
CREATE TABLE inputs(k INTEGER PRIMARY KEY CHECK (k = 0), region INTEGER NOT NULL,
                    include BLOB NOT NULL, exclude BLOB NOT NULL, query_line INTEGER NOT NULL,
                    tab INTEGER NOT NULL);
CREATE TABLE run_state(k INTEGER PRIMARY KEY CHECK (k = 0), resume_row INTEGER);
PRAGMA user_version = 1;
)";

// A prepared statement, finalised at the end of its scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK;
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  sqlite3_stmt* get() const { return s_; }
  void Bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void Bind(int i, std::string_view v) {
    sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
  }
  void BindNull(int i) { sqlite3_bind_null(s_, i); }
  // One step of a statement that changes something; resets it for the next binding.
  bool Run() {
    int rc = sqlite3_step(s_);
    sqlite3_reset(s_);
    return rc == SQLITE_DONE;
  }
  // Steps a query: true with a row, false at the end; `failed` is set on an error.
  bool Next(bool& failed) {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed = true;
    return false;
  }
  Text Blob(int i) const {
    const void* p = sqlite3_column_blob(s_, i);
    int n = sqlite3_column_bytes(s_, i);
    return p ? Text(static_cast<const char*>(p), static_cast<std::size_t>(n)) : Text();
  }
  std::int64_t Int(int i) const { return sqlite3_column_int64(s_, i); }
  bool IsNull(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Reads every part of the file; false when a part cannot be read.
bool ReadAll(sqlite3* db, SessionContents& out) {
  bool failed = false;
  {
    Statement s(db, "SELECT segment, release_time, checked FROM segments ORDER BY idx");
    if (!s.ok()) return false;
    while (s.Next(failed)) out.segments.push_back({s.Blob(0), s.Blob(1), s.Int(2) != 0});
  }
  {
    Statement s(db,
                "SELECT id, plate, column2, flags, colour, answered FROM query_rows ORDER BY idx");
    if (!s.ok()) return false;
    while (s.Next(failed)) {
      QueryRowRecord& r = out.queries.emplace_back();
      std::int64_t flags = s.Int(3);
      r.row = {static_cast<std::uint32_t>(s.Int(0)),
               s.Blob(1),
               s.Blob(2),
               (flags & 1) != 0,
               static_cast<RowStatus>((flags >> 1) & 3),
               static_cast<std::uint32_t>(s.Int(5))};
      if (!s.IsNull(4)) {
        auto colour = static_cast<std::uint64_t>(s.Int(4));
        r.plateColour = CellColour{static_cast<Colour>(colour >> 32), static_cast<Colour>(colour)};
      }
    }
  }
  {
    Statement s(db, "SELECT authority, plate_type, day FROM overdue");
    if (!s.ok()) return false;
    if (s.Next(failed)) out.overdue = OverdueRecord{s.Blob(0), s.Blob(1), s.Blob(2), {}};
  }
  if (out.overdue) {
    Statement s(db, "SELECT entry FROM overdue_entries ORDER BY idx");
    if (!s.ok()) return false;
    while (s.Next(failed)) out.overdue->entries.push_back(s.Blob(0));
  }
  {
    Statement s(db, "SELECT region, include, exclude, query_line, tab FROM inputs");
    if (!s.ok()) return false;
    if (s.Next(failed)) {
      out.inputs = SessionInputs{static_cast<int>(s.Int(0)), s.Blob(1), s.Blob(2),
                                 static_cast<int>(s.Int(3)), static_cast<int>(s.Int(4))};
    }
  }
  {
    Statement s(db, "SELECT resume_row FROM run_state WHERE resume_row IS NOT NULL");
    if (!s.ok()) return false;
    if (s.Next(failed)) out.resumeRow = static_cast<std::size_t>(s.Int(0));
  }
  return !failed;
}

// Opens `path` as this program's session database, creating the layout in a new file; null
// when the file cannot be used.
sqlite3* OpenUsable(const std::string& path, SessionContents& contents) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  // close_v2: a statement still open in the caller's scope is finalised after the close.
  auto fail = [&]() -> sqlite3* {
    sqlite3_close_v2(db);
    contents = {};
    return nullptr;
  };
  int version = -1;
  int objects = -1;
  {
    Statement s(db, "PRAGMA user_version");
    bool failed = false;
    if (!s.ok() || !s.Next(failed)) return fail();
    version = static_cast<int>(s.Int(0));
  }
  {
    Statement s(db, "SELECT count(*) FROM sqlite_master");
    bool failed = false;
    if (!s.ok() || !s.Next(failed)) return fail();
    objects = static_cast<int>(s.Int(0));
  }
  if (version == 0 && objects == 0) {
    if (!Exec(db, "PRAGMA journal_mode=WAL") || !Exec(db, "BEGIN") || !Exec(db, kSchema) ||
        !Exec(db, "COMMIT"))
      return fail();
  } else if (version != kSessionSchemaVersion) {
    return fail();
  }
  // journal_mode answers with a row, which sqlite3_exec ignores.
  if (!Exec(db, "PRAGMA journal_mode=WAL") || !Exec(db, "PRAGMA synchronous=NORMAL")) return fail();
  if (!ReadAll(db, contents)) return fail();
  return db;
}

// "session.sqlite3" → "session-<yyyyMMdd-HHmmss>.sqlite3" beside it (with a number when taken);
// the write-ahead log and index files go with it.
std::string MoveAside(const std::string& path) {
  namespace fs = std::filesystem;
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const fs::path original = PathFromUtf8(path);
  const fs::path dir = original.parent_path();
  const std::string stem = PathToUtf8(original.stem());
  fs::path target;
  std::error_code ec;
  for (int n = 0;; ++n) {
    std::string name = stem + "-" + stamp + (n ? "-" + std::to_string(n) : "") + ".sqlite3";
    target = dir / PathFromUtf8(name);
    if (!fs::exists(target, ec)) break;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    fs::path side = original;
    side += suffix;
    fs::path sideTarget = target;
    sideTarget += suffix;
    if (fs::exists(side, ec)) fs::rename(side, sideTarget, ec);
  }
  fs::rename(original, target, ec);
  if (ec) return {};
  return PathToUtf8(target.filename());
}

}  // namespace

SessionDatabase::Opened SessionDatabase::Open(const std::string& path) {
  Opened opened;
  sqlite3* db = OpenUsable(path, opened.contents);
  if (!db) {
    std::error_code ec;
    if (std::filesystem::exists(PathFromUtf8(path), ec)) {
      opened.movedAside = MoveAside(path);
      if (!opened.movedAside.empty()) db = OpenUsable(path, opened.contents);
    }
  }
  if (db) opened.database.reset(new SessionDatabase(db));
  return opened;
}

std::optional<SessionContents> SessionDatabase::ReadOnly(const std::string& path) {
  sqlite3* db = nullptr;
  std::optional<SessionContents> contents;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    Statement s(db, "PRAGMA user_version");
    bool failed = false;
    if (s.ok() && s.Next(failed) && s.Int(0) == kSessionSchemaVersion) {
      contents.emplace();
      if (!ReadAll(db, *contents)) contents.reset();
    }
  }
  sqlite3_close_v2(db);
  return contents;
}

SessionDatabase::~SessionDatabase() { sqlite3_close_v2(db_); }

bool SessionDatabase::Exec(const char* sql) { return cheyu::Exec(db_, sql); }
bool SessionDatabase::Begin() { return Exec("BEGIN IMMEDIATE"); }
bool SessionDatabase::Commit() { return Exec("COMMIT"); }
void SessionDatabase::Rollback() { Exec("ROLLBACK"); }

bool SessionDatabase::WriteQueryRows(std::size_t first, std::span<const QueryRowRecord> rows) {
  Statement s(db_, "INSERT OR REPLACE INTO query_rows VALUES (?, ?, ?, ?, ?, ?, ?)");
  if (!s.ok()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QueryRowRecord& r = rows[i];
    s.Bind(1, static_cast<std::int64_t>(first + i));
    s.Bind(2, static_cast<std::int64_t>(r.row.id));
    s.Bind(3, std::string_view(r.row.plate));
    s.Bind(4, std::string_view(r.row.note));
    s.Bind(5, (r.row.checked ? 1 : 0) | (static_cast<std::int64_t>(r.row.status) << 1));
    if (r.plateColour) {
      s.Bind(6, static_cast<std::int64_t>((std::uint64_t{r.plateColour->text} << 32) |
                                          r.plateColour->background));
    } else {
      s.BindNull(6);
    }
    s.Bind(7, static_cast<std::int64_t>(r.row.answeredAt));
    if (!s.Run()) return false;
  }
  return true;
}

bool SessionDatabase::TruncateQueryRows(std::size_t size) {
  Statement s(db_, "DELETE FROM query_rows WHERE idx >= ?");
  if (!s.ok()) return false;
  s.Bind(1, static_cast<std::int64_t>(size));
  return s.Run();
}

bool SessionDatabase::WriteSegments(std::span<const SegmentRow> rows) {
  if (!Exec("DELETE FROM segments")) return false;
  Statement s(db_, "INSERT INTO segments VALUES (?, ?, ?, ?)");
  if (!s.ok()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    s.Bind(1, static_cast<std::int64_t>(i));
    s.Bind(2, std::string_view(rows[i].segment));
    s.Bind(3, std::string_view(rows[i].releaseTime));
    s.Bind(4, rows[i].checked ? 1 : 0);
    if (!s.Run()) return false;
  }
  return true;
}

bool SessionDatabase::WriteOverdue(const OverdueRecord& record) {
  if (!Exec("DELETE FROM overdue") || !Exec("DELETE FROM overdue_entries")) return false;
  {
    Statement s(db_, "INSERT INTO overdue VALUES (0, ?, ?, ?)");
    if (!s.ok()) return false;
    s.Bind(1, std::string_view(record.authority));
    s.Bind(2, std::string_view(record.plateType));
    s.Bind(3, std::string_view(record.day));
    if (!s.Run()) return false;
  }
  Statement s(db_, "INSERT INTO overdue_entries VALUES (?, ?)");
  if (!s.ok()) return false;
  for (std::size_t i = 0; i < record.entries.size(); ++i) {
    s.Bind(1, static_cast<std::int64_t>(i));
    s.Bind(2, std::string_view(record.entries[i]));
    if (!s.Run()) return false;
  }
  return true;
}

bool SessionDatabase::WriteInputs(const SessionInputs& inputs) {
  Statement s(db_, "INSERT OR REPLACE INTO inputs VALUES (0, ?, ?, ?, ?, ?)");
  if (!s.ok()) return false;
  s.Bind(1, inputs.region);
  s.Bind(2, std::string_view(inputs.include));
  s.Bind(3, std::string_view(inputs.exclude));
  s.Bind(4, inputs.queryLine);
  s.Bind(5, inputs.tab);
  return s.Run();
}

bool SessionDatabase::WriteResumeRow(std::optional<std::size_t> row) {
  Statement s(db_, "INSERT OR REPLACE INTO run_state VALUES (0, ?)");
  if (!s.ok()) return false;
  if (row) {
    s.Bind(1, static_cast<std::int64_t>(*row));
  } else {
    s.BindNull(1);
  }
  return s.Run();
}

}  // namespace cheyu
