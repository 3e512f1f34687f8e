#include "session/session_input_texts.h"

#include <sqlite3.h>

#include <charconv>
#include <string>
#include <string_view>

namespace cheyu {
namespace {

int ToInt(std::string_view text) {
  int value = -1;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

int ReadInputTexts(sqlite3* db, SessionInputs& inputs) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name, value FROM input_texts", -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    // An older file: nothing of these was kept.
    return sqlite3_errcode(db) == SQLITE_ERROR ? SQLITE_OK : sqlite3_errcode(db);
  }
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, 1));
    const std::string value(bytes ? bytes : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
    const std::string_view key = name ? name : "";
    if (key == "pattern") {
      inputs.pattern = value;
    } else if (key == "show") {
      inputs.show = ToInt(value);
    } else if (key == "order") {
      inputs.order = ToInt(value);
    } else if (key == "number_folder") {
      inputs.numberFolder = value;
    } else if (key == "table_folder") {
      inputs.tableFolder = value;
    }
  }
  sqlite3_finalize(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool WriteInputTexts(sqlite3* db, const SessionInputs& inputs) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO input_texts VALUES (?, ?)", -1, &s, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(s);
    return false;
  }
  const std::string show = std::to_string(inputs.show);
  const std::string order = std::to_string(inputs.order);
  const std::pair<const char*, const std::string*> values[] = {
      {"pattern", &inputs.pattern},
      {"show", &show},
      {"order", &order},
      {"number_folder", &inputs.numberFolder},
      {"table_folder", &inputs.tableFolder},
  };
  bool ok = true;
  for (const auto& [name, value] : values) {
    sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
    sqlite3_bind_blob(s, 2, value->data(), static_cast<int>(value->size()), SQLITE_STATIC);
    ok = sqlite3_step(s) == SQLITE_DONE && ok;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  return ok;
}

}  // namespace cheyu
