#include "session/session_database.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "files/file_io.h"
#include "platform/local_time.h"
#include "session/choice_tables.h"
#include "session/session_input_texts.h"
#include "session/session_row_packing.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// run_state is no longer read or written; new files still get it, so that a program of the
// same layout version from before reads them.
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
CREATE TABLE input_texts(name TEXT PRIMARY KEY, value BLOB NOT NULL);
)";

// Query rows written by one statement: SQLite's work per statement (starting it, opening the
// table, ending it) is shared by them.
constexpr std::size_t kRowsPerStatement = 64;
constexpr int kQueryRowValues = 7;

// One connection is used by one thread at a time (the opening thread, then the store's writer),
// so SQLite's own per-connection mutex only costs time.
constexpr int kOpenFlags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;

// An open that finds the file busy or unwritable tries again this often, this far apart.
constexpr int kOpenTries = 4;
constexpr auto kOpenRetryPause = std::chrono::milliseconds(250);
constexpr int kOpenBusyMs = 100;
// The longest a write waits for another process's lock.
constexpr auto kWriteBusyLimit = std::chrono::milliseconds(2000);

// A prepared statement, finalised at the end of its scope.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr);
    if (rc_ == SQLITE_OK && !s_) rc_ = SQLITE_ERROR;
  }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return rc_ == SQLITE_OK; }
  // The first error met (preparing or stepping); SQLITE_OK while none.
  int rc() const { return rc_; }
  void Bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void BindText(int i, std::string_view v) {
    sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
  }
  // One step of a statement that changes something; resets it for the next binding.
  bool Step() {
    int rc = sqlite3_step(s_);
    sqlite3_reset(s_);
    return rc == SQLITE_DONE;
  }
  // Steps a query: true with a row, false at the end or on an error (then rc() says which).
  bool Next() {
    if (rc_ != SQLITE_OK) return false;
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) rc_ = rc;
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
  int rc_;
};

void BindText(sqlite3_stmt* s, int i, std::string_view v) {
  sqlite3_bind_blob(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
}

// One step of a statement that changes something; resets it for the next binding.
bool Run(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  return rc == SQLITE_DONE;
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// What the error codes of an open or a read say about the file.
bool IsDamage(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:  // a table or column of ours is missing: another layout
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
      return true;
    default:
      return false;
  }
}

SessionReadOnlyCause CauseOf(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return SessionReadOnlyCause::Busy;
    default:
      return SessionReadOnlyCause::CannotWrite;
  }
}

QueryRowRecord QueryRowFrom(const Statement& s, int first) {
  QueryRowRecord r;
  const session_packing::RowFlags flags = session_packing::UnpackFlags(s.Int(first + 3));
  r.row = {static_cast<std::uint32_t>(s.Int(first)),
           s.Blob(first + 1),
           s.Blob(first + 2),
           flags.checked,
           flags.status,
           static_cast<std::uint32_t>(s.Int(first + 5)),
           flags.owed};
  if (!s.IsNull(first + 4)) r.plateColour = session_packing::UnpackColour(s.Int(first + 4));
  return r;
}

constexpr const char* kQueryColumns = "id, plate, column2, flags, colour, answered";

// Reads every part of the file; the first error met, SQLITE_OK when all was read. `gaps` is set
// when the stored query rows are not numbered 0…n−1.
int ReadAll(sqlite3* db, SessionContents& out, bool& gaps) {
  gaps = false;
  {
    Statement s(db, "SELECT segment, release_time, checked FROM segments ORDER BY idx");
    while (s.Next()) out.segments.push_back({s.Blob(0), s.Blob(1), s.Int(2) != 0});
    if (!s.ok()) return s.rc();
  }
  {
    Statement s(
        db,
        (std::string("SELECT idx, ") + kQueryColumns + " FROM query_rows ORDER BY idx").c_str());
    while (s.Next()) {
      if (s.Int(0) != static_cast<std::int64_t>(out.queries.size())) gaps = true;
      out.queries.push_back(QueryRowFrom(s, 1));
    }
    if (!s.ok()) return s.rc();
  }
  {
    Statement s(db, "SELECT authority, plate_type, day FROM overdue");
    if (s.Next()) out.overdue = OverdueRecord{s.Blob(0), s.Blob(1), s.Blob(2), {}};
    if (!s.ok()) return s.rc();
  }
  if (out.overdue) {
    Statement s(db, "SELECT entry FROM overdue_entries ORDER BY idx");
    while (s.Next()) out.overdue->entries.push_back(s.Blob(0));
    if (!s.ok()) return s.rc();
  }
  {
    Statement s(db, "SELECT region, include, exclude, query_line, tab FROM inputs");
    if (s.Next()) {
      out.inputs = SessionInputs{static_cast<int>(s.Int(0)), s.Blob(1), s.Blob(2),
                                 static_cast<int>(s.Int(3)), static_cast<int>(s.Int(4))};
    }
    if (!s.ok()) return s.rc();
  }
  if (out.inputs) {
    if (int rc = ReadInputTexts(db, *out.inputs); rc != SQLITE_OK) return rc;
  }
  return ReadChoice(db, out.choice);
}

// user_version and the number of objects: a file of this program, a new one or another one.
int ReadLayout(sqlite3* db, int& version, int& objects) {
  Statement v(db, "PRAGMA user_version");
  if (!v.Next()) return v.ok() ? SQLITE_CORRUPT : v.rc();
  version = static_cast<int>(v.Int(0));
  Statement o(db, "SELECT count(*) FROM sqlite_master");
  if (!o.Next()) return o.ok() ? SQLITE_CORRUPT : o.rc();
  objects = static_cast<int>(o.Int(0));
  return SQLITE_OK;
}

// Opens `name` (a path or a file: URI, UTF-8) read-only and reads it; the error, or SQLITE_OK.
int ReadWithoutWriting(const std::string& name, SessionContents& out) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | kOpenFlags, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, kOpenBusyMs);
    int version = -1, objects = -1;
    rc = ReadLayout(db, version, objects);
    if (rc == SQLITE_OK && version != kSessionSchemaVersion) rc = SQLITE_NOTADB;
    bool gaps = false;
    if (rc == SQLITE_OK) rc = ReadAll(db, out, gaps);
  }
  sqlite3_close_v2(db);
  if (rc != SQLITE_OK) out = {};
  return rc;
}

// A file: URI for `path` (UTF-8), with every byte that has a meaning in a URI escaped.
std::string FileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.size() > 1 && p[1] == ':') uri += '/';  // a drive letter
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : p) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == ':' ||
        c >= 0x80) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?" + query;
}

bool FolderWritable(const fs::path& file) {
  fs::path probe;
  std::FILE* f = CreateTemporaryBeside(file, probe);
  if (!f) return false;
  std::fclose(f);
  std::error_code ec;
  fs::remove(probe, ec);
  return true;
}

// Reads the rows of a table whose first column is its idx, range by range: where a damaged page
// stops the reading, the next readable idx is searched for and the reading goes on from there.
// `sql` selects idx and the row's columns WHERE idx >= ?1 ORDER BY idx.
void ReadReadableRanges(sqlite3* db, const char* sql, const std::function<void(Statement&)>& row) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  // True when a read from `from` on reaches a row or the end.
  auto readable = [&](std::int64_t from) {
    Statement s(db, sql);
    s.Bind(1, from);
    s.Next();
    return s.ok();
  };
  std::int64_t from = kMin;
  for (;;) {
    std::int64_t failedAt;
    {
      Statement s(db, sql);
      if (!s.ok()) return;  // the table itself cannot be read
      s.Bind(1, from);
      std::optional<std::int64_t> last;
      while (s.Next()) {
        last = s.Int(0);
        row(s);
      }
      if (s.ok()) return;
      failedAt = last ? *last : from;
      if (failedAt == kMax) return;
    }
    // Farther and farther from the damage until a read works, then back to its first idx.
    std::int64_t bad = failedAt, good = 0;
    bool found = false;
    for (std::int64_t step = 1;; step *= 2) {
      const bool last = failedAt > kMax - step;
      const std::int64_t at = last ? kMax : failedAt + step;
      if (readable(at)) {
        good = at;
        found = true;
        break;
      }
      bad = at;
      if (last || step > kMax / 2) break;
    }
    if (!found) return;
    while (good - bad > 1) {
      const std::int64_t mid = bad + (good - bad) / 2;
      (readable(mid) ? good : bad) = mid;
    }
    from = good;
  }
}

// What can still be read out of a damaged file; `rows` counts the rows of both lists.
SessionContents Salvage(const std::string& path, std::size_t& rows) {
  SessionContents out;
  rows = 0;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | kOpenFlags, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return out;
  }
  int version = -1, objects = -1;
  if (ReadLayout(db, version, objects) == SQLITE_OK && version == kSessionSchemaVersion) {
    ReadReadableRanges(
        db, "SELECT idx, segment, release_time, checked FROM segments WHERE idx >= ?1 ORDER BY idx",
        [&](Statement& s) {
          out.segments.push_back({s.Blob(1), s.Blob(2), s.Int(3) != 0});
        });
    ReadReadableRanges(db,
                       (std::string("SELECT idx, ") + kQueryColumns +
                        " FROM query_rows WHERE idx >= ?1 ORDER BY idx")
                           .c_str(),
                       [&](Statement& s) { out.queries.push_back(QueryRowFrom(s, 1)); });
    {
      Statement s(db, "SELECT authority, plate_type, day FROM overdue");
      if (s.Next()) out.overdue = OverdueRecord{s.Blob(0), s.Blob(1), s.Blob(2), {}};
    }
    if (out.overdue) {
      ReadReadableRanges(db, "SELECT idx, entry FROM overdue_entries WHERE idx >= ?1 ORDER BY idx",
                         [&](Statement& s) { out.overdue->entries.push_back(s.Blob(1)); });
    }
    {
      Statement s(db, "SELECT region, include, exclude, query_line, tab FROM inputs");
      if (s.Next()) {
        out.inputs = SessionInputs{static_cast<int>(s.Int(0)), s.Blob(1), s.Blob(2),
                                   static_cast<int>(s.Int(3)), static_cast<int>(s.Int(4))};
      }
    }
    if (out.inputs) ReadInputTexts(db, *out.inputs);
    // The starred plates as far as they can be read.
    if (ReadChoice(db, out.choice) != SQLITE_OK) out.choice.starred.clear();
  }
  sqlite3_close_v2(db);
  rows = out.segments.size() + out.queries.size();
  return out;
}

// The outcome of one try at opening the file for writing.
struct Attempt {
  sqlite3* db = nullptr;
  int rc = SQLITE_OK;
  bool gaps = false;
};

// Opens `path` as this program's session database, creating the layout in a new file, and reads
// it into `contents`.
Attempt OpenForWriting(const std::string& path, SessionContents& contents) {
  Attempt a;
  contents = {};
  a.rc = sqlite3_open_v2(path.c_str(), &a.db,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kOpenFlags, nullptr);
  auto fail = [&](int rc) {
    sqlite3_close_v2(a.db);
    a.db = nullptr;
    a.rc = rc == SQLITE_OK ? SQLITE_ERROR : rc;
    contents = {};
    return a;
  };
  if (a.rc != SQLITE_OK) return fail(a.rc);
  sqlite3_busy_timeout(a.db, kOpenBusyMs);
  int version = -1, objects = -1;
  if (int rc = ReadLayout(a.db, version, objects); rc != SQLITE_OK) return fail(rc);
  if (version == 0 && objects == 0) {
    const std::string schema =
        std::string(kSchema) + "PRAGMA user_version = " + std::to_string(kSessionSchemaVersion);
    const std::string pageSize = "PRAGMA page_size=" + std::to_string(kSessionPageSize);
    if (!Exec(a.db, pageSize.c_str()) || !Exec(a.db, "PRAGMA journal_mode=WAL") ||
        !Exec(a.db, "BEGIN IMMEDIATE") || !Exec(a.db, schema.c_str()) || !Exec(a.db, "COMMIT"))
      return fail(sqlite3_errcode(a.db));
  } else if (version != kSessionSchemaVersion) {
    return fail(SQLITE_NOTADB);
  }
  // journal_mode answers with a row, which sqlite3_exec ignores.
  if (!Exec(a.db, "PRAGMA journal_mode=WAL") || !Exec(a.db, "PRAGMA synchronous=NORMAL") ||
      !CreateChoiceTables(a.db))
    return fail(sqlite3_errcode(a.db));
  // A file from before the named inputs were kept gets their table now (nothing when it cannot:
  // the inputs are then not written, as the rest).
  Exec(a.db, kInputTextsTable);
  if (int rc = ReadAll(a.db, contents, a.gaps); rc != SQLITE_OK) return fail(rc);
  return a;
}

// "session.sqlite3" → "session-<yyyyMMdd-HHmmss>.sqlite3" beside it (with a number when taken);
// the write-ahead log and index files go with it.
std::string MoveAside(const std::string& path) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char stamp[32] = "0";
  if (std::optional<std::tm> local = LocalTime(now)) {
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &*local);
  }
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

SessionDatabase::SessionDatabase(sqlite3* db)
    : db_(db), deadline_(SteadyClock::time_point::max().time_since_epoch().count()) {
  sqlite3_progress_handler(
      db_, 1000,
      [](void* self) -> int {
        auto* d = static_cast<SessionDatabase*>(self);
        return SteadyClock::now().time_since_epoch().count() >=
               d->deadline_.load(std::memory_order_relaxed);
      },
      this);
  sqlite3_busy_handler(
      db_,
      [](void* self, int count) -> int {
        auto* d = static_cast<SessionDatabase*>(self);
        constexpr auto pause = std::chrono::milliseconds(10);
        if (count * pause >= kWriteBusyLimit) return 0;
        if (SteadyClock::now().time_since_epoch().count() + pause.count() * 1'000'000 >=
            d->deadline_.load(std::memory_order_relaxed))
          return 0;
        std::this_thread::sleep_for(pause);
        return 1;
      },
      this);
}

SessionDatabase::Opened SessionDatabase::Open(const std::string& path) {
  Opened opened;
  const fs::path file = PathFromUtf8(path);
  std::error_code ec;
  const bool existed = fs::exists(file, ec);
  if (!FolderWritable(file)) {
    opened.readOnly = SessionReadOnlyCause::FolderReadOnly;
    if (existed) opened.contents = ReadOnly(path).value_or(SessionContents{});
    return opened;
  }
  Attempt a;
  for (int i = 0; i < kOpenTries; ++i) {
    if (i) std::this_thread::sleep_for(kOpenRetryPause);
    a = OpenForWriting(path, opened.contents);
    if (a.db || IsDamage(a.rc)) break;
  }
  if (!a.db && !IsDamage(a.rc)) {
    // Held or unwritable for the moment: kept as it is, read, and not written this time.
    opened.readOnly = CauseOf(a.rc);
    opened.contents = ReadOnly(path).value_or(SessionContents{});
    return opened;
  }
  if (!a.db) {
    SessionContents salvaged = Salvage(path, opened.salvagedRows);
    opened.movedAside = MoveAside(path);
    if (opened.movedAside.empty()) {
      opened.readOnly = SessionReadOnlyCause::CannotWrite;
      opened.contents = std::move(salvaged);
      return opened;
    }
    a = OpenForWriting(path, opened.contents);
    if (!a.db) {
      opened.readOnly = CauseOf(a.rc);
      opened.contents = std::move(salvaged);
      return opened;
    }
    opened.contents = std::move(salvaged);
    opened.database.reset(new SessionDatabase(a.db));
    SessionDatabase& db = *opened.database;
    const SessionContents& c = opened.contents;
    bool ok = db.Begin() && db.WriteSegments(c.segments) && db.WriteQueryRows(0, c.queries) &&
              (!c.overdue || db.WriteOverdue(*c.overdue)) &&
              (!c.inputs || db.WriteInputs(*c.inputs)) && db.WriteChoice(c.choice) && db.Commit();
    if (!ok) {
      db.Rollback();
      opened.rewriteLists = true;
    }
    return opened;
  }
  opened.database.reset(new SessionDatabase(a.db));
  opened.rewriteLists = a.gaps;
  return opened;
}

std::optional<SessionContents> SessionDatabase::ReadOnly(const std::string& path) {
  const fs::path file = PathFromUtf8(path);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  SessionContents contents;
  int rc = ReadWithoutWriting(path, contents);
  if (rc == SQLITE_OK) return contents;
  if (IsDamage(rc)) return std::nullopt;
  // In a folder that cannot be written (or on a full disk) SQLite cannot make the index file of
  // the write-ahead log. Without a log holding data the file alone is the whole session, and
  // nobody can write it there: it can be read as unchanging. A file another program holds
  // locked is not read past its lock.
  const int primary = rc & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return std::nullopt;
  fs::path wal = file;
  wal += "-wal";
  if (!fs::exists(wal, ec) || fs::file_size(wal, ec) == 0) {
    if (ReadWithoutWriting(FileUri(path, "immutable=1"), contents) == SQLITE_OK) return contents;
    return std::nullopt;
  }
  // A log with data beside a file in such a folder: both are read from a copy.
  const fs::path copyDir =
      fs::temp_directory_path(ec) /
      PathFromUtf8("cheyu-session-read-" +
                   std::to_string(SteadyClock::now().time_since_epoch().count()));
  std::optional<SessionContents> result;
  if (fs::create_directory(copyDir, ec)) {
    const fs::path copy = copyDir / kSessionFileName;
    fs::path copyWal = copy;
    copyWal += "-wal";
    if (fs::copy_file(file, copy, ec) && fs::copy_file(wal, copyWal, ec) &&
        ReadWithoutWriting(PathToUtf8(copy), contents) == SQLITE_OK)
      result = std::move(contents);
    fs::remove_all(copyDir, ec);
  }
  return result;
}

SessionDatabase::~SessionDatabase() {
  sqlite3_finalize(writeRow_);
  sqlite3_finalize(writeRows_);
  sqlite3_finalize(truncate_);
  sqlite3_close_v2(db_);
}

void SessionDatabase::EndStatementsAt(std::chrono::steady_clock::time_point deadline) {
  deadline_.store(deadline.time_since_epoch().count());
}

void SessionDatabase::KeepLogOnClose() {
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

sqlite3_stmt* SessionDatabase::Prepared(sqlite3_stmt*& slot, const char* sql) {
  if (!slot) sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr);
  return slot;
}

bool SessionDatabase::Exec(const char* sql) { return cheyu::Exec(db_, sql); }
bool SessionDatabase::Begin() { return Exec("BEGIN IMMEDIATE"); }
bool SessionDatabase::Commit() { return Exec("COMMIT"); }
void SessionDatabase::Rollback() { Exec("ROLLBACK"); }

namespace {

// Binds `r` to the values first + 1 … first + kQueryRowValues of `s`.
void BindQueryRow(sqlite3_stmt* s, int first, std::size_t index, const QueryRowRecord& r) {
  sqlite3_bind_int64(s, first + 1, static_cast<std::int64_t>(index));
  sqlite3_bind_int64(s, first + 2, r.row.id);
  BindText(s, first + 3, r.row.plate);
  BindText(s, first + 4, r.row.note);
  sqlite3_bind_int64(s, first + 5,
                     session_packing::PackFlags({r.row.checked, r.row.status, r.row.owed}));
  if (r.plateColour) {
    sqlite3_bind_int64(s, first + 6, session_packing::PackColour(*r.plateColour));
  } else {
    sqlite3_bind_null(s, first + 6);
  }
  sqlite3_bind_int64(s, first + 7, r.row.answeredAt);
}

// The statement that writes kRowsPerStatement rows (`many`) or one.
const std::string& WriteRowsSql(bool many) {
  auto sql = [](std::size_t rows) {
    std::string s = "INSERT OR REPLACE INTO query_rows VALUES ";
    for (std::size_t i = 0; i < rows; ++i)
      s += i ? ", (?, ?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?, ?)";
    return s;
  };
  static const std::string one = sql(1), batch = sql(kRowsPerStatement);
  return many ? batch : one;
}

}  // namespace

template <class At>
bool SessionDatabase::WriteQueryRowsAt(std::size_t count, At at) {
  std::size_t i = 0;
  if (count >= kRowsPerStatement) {
    sqlite3_stmt* s = Prepared(writeRows_, WriteRowsSql(true).c_str());
    if (!s) return false;
    for (; count - i >= kRowsPerStatement; i += kRowsPerStatement) {
      for (std::size_t j = 0; j < kRowsPerStatement; ++j) {
        const IndexedQueryRow r = at(i + j);
        BindQueryRow(s, static_cast<int>(j) * kQueryRowValues, r.index, *r.row);
      }
      if (!Run(s)) return false;
    }
  }
  if (i == count) return true;
  sqlite3_stmt* s = Prepared(writeRow_, WriteRowsSql(false).c_str());
  if (!s) return false;
  for (; i < count; ++i) {
    const IndexedQueryRow r = at(i);
    BindQueryRow(s, 0, r.index, *r.row);
    if (!Run(s)) return false;
  }
  return true;
}

bool SessionDatabase::WriteQueryRows(std::size_t first, std::span<const QueryRowRecord> rows) {
  return WriteQueryRowsAt(rows.size(), [&](std::size_t i) {
    return IndexedQueryRow{first + i, &rows[i]};
  });
}

bool SessionDatabase::WriteQueryRows(std::span<const IndexedQueryRow> rows) {
  return WriteQueryRowsAt(rows.size(), [&](std::size_t i) { return rows[i]; });
}

bool SessionDatabase::TruncateQueryRows(std::size_t size) {
  sqlite3_stmt* s = Prepared(truncate_, "DELETE FROM query_rows WHERE idx < 0 OR idx >= ?");
  if (!s) return false;
  sqlite3_bind_int64(s, 1, static_cast<std::int64_t>(size));
  return Run(s);
}

bool SessionDatabase::WriteSegments(std::span<const SegmentRow> rows) {
  if (!Exec("DELETE FROM segments")) return false;
  Statement s(db_, "INSERT INTO segments VALUES (?, ?, ?, ?)");
  if (!s.ok()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    s.Bind(1, static_cast<std::int64_t>(i));
    s.BindText(2, rows[i].segment);
    s.BindText(3, rows[i].releaseTime);
    s.Bind(4, rows[i].checked ? 1 : 0);
    if (!s.Step()) return false;
  }
  return true;
}

bool SessionDatabase::WriteOverdue(const OverdueRecord& record) {
  if (!Exec("DELETE FROM overdue") || !Exec("DELETE FROM overdue_entries")) return false;
  {
    Statement s(db_, "INSERT INTO overdue VALUES (0, ?, ?, ?)");
    if (!s.ok()) return false;
    s.BindText(1, record.authority);
    s.BindText(2, record.plateType);
    s.BindText(3, record.day);
    if (!s.Step()) return false;
  }
  Statement s(db_, "INSERT INTO overdue_entries VALUES (?, ?)");
  if (!s.ok()) return false;
  for (std::size_t i = 0; i < record.entries.size(); ++i) {
    s.Bind(1, static_cast<std::int64_t>(i));
    s.BindText(2, record.entries[i]);
    if (!s.Step()) return false;
  }
  return true;
}

bool SessionDatabase::WriteInputs(const SessionInputs& inputs) {
  Statement s(db_, "INSERT OR REPLACE INTO inputs VALUES (0, ?, ?, ?, ?, ?)");
  if (!s.ok()) return false;
  s.Bind(1, inputs.region);
  s.BindText(2, inputs.include);
  s.BindText(3, inputs.exclude);
  s.Bind(4, inputs.queryLine);
  s.Bind(5, inputs.tab);
  return s.Step() && WriteInputTexts(db_, inputs);
}

bool SessionDatabase::WriteChoice(const ChoiceRecord& record) {
  return cheyu::WriteChoice(db_, record);
}

}  // namespace cheyu
