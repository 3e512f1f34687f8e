/*
 * Keeps the user's choice in two SQLite tables, one row per starred plate and a single row for the
 * typed numbers. ReadChoice looks each table up in sqlite_master first, so a missing table leaves
 * its part of the record untouched instead of failing. WriteChoice expects both tables to exist
 * and opens no transaction itself.
 */
#include "session/choice_tables.h"

#include <sqlite3.h>

#include <string_view>

namespace cheyu {
namespace {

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
  // SQLITE_STATIC makes SQLite keep the pointer without copying, so the bytes behind `v` must stay
  // alive and unchanged until the statement has been stepped.
  void Bind(int i, std::string_view v) {
    sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
  }
  // Copies at once, since the column's memory is valid only until the next step, reset or
  // finalize. SQLite returns a null pointer for a zero-length blob, which becomes an empty Text.
  Text Blob(int i) const {
    const void* p = sqlite3_column_blob(s_, i);
    int n = sqlite3_column_bytes(s_, i);
    return p ? Text(static_cast<const char*>(p), static_cast<std::size_t>(n)) : Text();
  }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

// False alone means the table is absent; `failed` is set when the lookup itself went wrong, so
// that an error is not taken for an empty record.
bool HasTable(sqlite3* db, const char* name, bool& failed) {
  Statement s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  if (!s.ok()) return failed = true, false;
  sqlite3_bind_text(s.get(), 1, name, -1, SQLITE_STATIC);
  const int rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) failed = true;
  return rc == SQLITE_ROW;
}

}  // namespace

bool CreateChoiceTables(sqlite3* db) {
  return sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS starred(idx INTEGER PRIMARY KEY, "
                      "plate BLOB NOT NULL, note BLOB NOT NULL);"
                      "CREATE TABLE IF NOT EXISTS my_numbers(k INTEGER PRIMARY KEY CHECK (k = 0), "
                      "text BLOB NOT NULL);",
                      nullptr, nullptr, nullptr) == SQLITE_OK;
}

int ReadChoice(sqlite3* db, ChoiceRecord& out) {
  bool failed = false;
  if (HasTable(db, "starred", failed)) {
    Statement s(db, "SELECT plate, note FROM starred ORDER BY idx");
    if (!s.ok()) return sqlite3_errcode(db);
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW)
      out.starred.push_back({s.Blob(0), s.Blob(1)});
    if (rc != SQLITE_DONE) return rc;
  }
  if (!failed && HasTable(db, "my_numbers", failed)) {
    Statement s(db, "SELECT text FROM my_numbers");
    if (!s.ok()) return sqlite3_errcode(db);
    const int rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) out.myNumbers = s.Blob(0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
  }
  return failed ? SQLITE_ERROR : SQLITE_OK;
}

bool WriteChoice(sqlite3* db, const ChoiceRecord& record) {
  if (sqlite3_exec(db, "DELETE FROM starred", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  {
    Statement s(db, "INSERT INTO starred VALUES (?, ?, ?)");
    if (!s.ok()) return false;
    for (std::size_t i = 0; i < record.starred.size(); ++i) {
      // The position is the key, so the third entry gets idx 2 and ORDER BY idx in ReadChoice
      // restores the order.
      sqlite3_bind_int64(s.get(), 1, static_cast<sqlite3_int64>(i));
      s.Bind(2, record.starred[i].plate);
      s.Bind(3, record.starred[i].note);
      const int rc = sqlite3_step(s.get());
      // A stepped statement must be reset before it can be bound again for the next entry.
      sqlite3_reset(s.get());
      if (rc != SQLITE_DONE) return false;
    }
  }
  Statement s(db, "INSERT OR REPLACE INTO my_numbers VALUES (0, ?)");
  if (!s.ok()) return false;
  s.Bind(1, record.myNumbers);
  return sqlite3_step(s.get()) == SQLITE_DONE;
}

}  // namespace cheyu
