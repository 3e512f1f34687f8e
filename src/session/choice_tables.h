#pragma once
// The session's record of what the user chose among the plates: the starred ones with their
// notes and 我的数字. Tables of their own, made in a file that lacks them, so a session written
// before they existed opens as it is.
#include <vector>

#include "lists/shortlist.h"
#include "text/text.h"

struct sqlite3;

namespace cheyu {

struct ChoiceRecord {
  std::vector<ShortlistEntry> starred;  // in the order they were starred
  Text myNumbers;                       // 我的数字 as typed
  friend bool operator==(const ChoiceRecord&, const ChoiceRecord&) = default;
};

bool CreateChoiceTables(sqlite3* db);
// Reads them; a file without the tables holds an empty record. The error, or SQLITE_OK.
int ReadChoice(sqlite3* db, ChoiceRecord& out);
// Replaces what they hold, in the caller's transaction.
bool WriteChoice(sqlite3* db, const ChoiceRecord& record);

}  // namespace cheyu
