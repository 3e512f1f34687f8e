#pragma once
// The inputs kept beside the fixed row of the inputs table, by name: 号码规律, the 显示/排序
// choices and the dialogs' last folders. A file written before they were kept has no such table;
// it reads as none of them set.
#include "session/session_contents.h"

struct sqlite3;

namespace cheyu {

inline constexpr char kInputTextsTable[] =
    "CREATE TABLE IF NOT EXISTS input_texts(name TEXT PRIMARY KEY, value BLOB NOT NULL);";

// Adds what the table holds to `inputs`; SQLITE_OK also when the file has no such table.
int ReadInputTexts(sqlite3* db, SessionInputs& inputs);
// Writes the named inputs of `inputs` in the caller's transaction.
bool WriteInputTexts(sqlite3* db, const SessionInputs& inputs);

}  // namespace cheyu
