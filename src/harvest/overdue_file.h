#pragma once
// The day's overdue file: DataDirectory + "/" + date + glbm + hpzl + ".txt", one per day,
// managing authority and plate type. GBK text, every entry followed by CR LF, no header.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/overdue_set.h"
#include "text/text.h"

namespace cheyu {

// True when `part` can stand in a file name as it is: not empty, not "." or "..", and holding
// none of \ / : * ? " < > | and no control character. glbm and hpzl come from a web page, so
// anything else never reaches a path.
bool IsPlainFileNamePart(std::string_view part);

// The file for `date` ("yyyy-MM-dd"), glbm and hpzl in `dataDirectory` (UTF-8); nothing when
// glbm or hpzl is not a plain file-name part.
std::optional<std::filesystem::path> OverdueFilePath(const std::string& dataDirectory,
                                                     const Text& date, const Text& glbm,
                                                     const Text& hpzl);

// The file's entries: split at every CR LF; an empty line is an empty entry, and the piece after
// the last CR LF counts only when it is not empty.
std::vector<Text> ParseOverdueFile(std::string_view content);

// Every entry followed by CR LF, the last one included.
Text BuildOverdueFile(const std::vector<Text>& entries);

// The entries of the file; nothing when it does not exist or cannot be read.
std::optional<std::vector<Text>> ReadOverdueFile(const std::filesystem::path& path);

// Writes every entry of `set` (built under the set's lock) to `path` atomically: the file holds
// its old or its new content, never a part. False when the file could not be written.
bool WriteOverdueFile(const std::filesystem::path& path, const OverdueSet& set);

}  // namespace cheyu
