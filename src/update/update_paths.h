#pragma once
// The files of an update, all directly in the run directory, and the rules for their names.
#include <string>
#include <string_view>

#include "text/text.h"

namespace cheyu {

// True for a plain file-name part: not empty, not "." or "..", and without \ / : ? < > * |
// or the double quote. Checked on characters, so GBK trail bytes never count as "\" or "|".
bool IsPlainFileNamePart(const Text& part);

// The rename rule of this platform: Windows takes a drive-letter path (a letter, then ":\" or
// ":/" in it), Linux an absolute path; on both the last component must be a plain name
// without ? / \ < > * | : or the double quote.
bool RenameRuleAllows(std::string_view target);

// The separator between the run directory and a file name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// Native (UTF-8) paths of the update's files.
struct UpdatePaths {
  std::string package;        // R + sep + packageName + ".zip"
  std::string unpacked;       // R + sep + packageName + suffix
  std::string newExecutable;  // R + sep + packageName + "[" + latestVersion + "]" + suffix
  std::string oldExecutable;  // R + sep + "old澈屿" + suffix
  std::string unpackedName;   // packageName + suffix, the entry the package must hold
};

UpdatePaths MakeUpdatePaths(const std::string& runDirectory, const Text& packageName,
                            const Text& latestVersion, const std::string& suffix);

}  // namespace cheyu
