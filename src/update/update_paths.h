#pragma once
// The files of an update, all directly in the run directory, and the rules for their names.
#include <string>
#include <string_view>

#include "text/text.h"

namespace cheyu {

// True for a plain file-name part: not empty, not "." or "..", and without \ / : ? < > * |
// or the double quote. Checked on characters, so GBK trail bytes never count as "\" or "|".
bool IsPlainFileNamePart(const Text& part);

// Whose path rules apply. Both sets are always built, so each is checked on every platform.
enum class PathRules { kPosix, kWindows };
#ifdef _WIN32
inline constexpr PathRules kThisPlatform = PathRules::kWindows;
#else
inline constexpr PathRules kThisPlatform = PathRules::kPosix;
#endif

// The rename rule: Windows takes a drive-letter path (a letter, then ":\" or ":/" in it),
// Linux an absolute path; on both the last component must be a plain name without
// ? / \ < > * | : or the double quote.
bool RenameRuleAllows(std::string_view target, PathRules rules = kThisPlatform);

// The separator between the run directory and a file name: "\" on Windows, "/" elsewhere.
constexpr char PathSeparator(PathRules rules) { return rules == PathRules::kWindows ? '\\' : '/'; }
inline constexpr char kPathSeparator = PathSeparator(kThisPlatform);

// Native (UTF-8) paths of the update's files.
struct UpdatePaths {
  std::string package;        // R + sep + packageName + ".zip"
  std::string unpacked;       // R + sep + packageName + suffix
  std::string newExecutable;  // R + sep + packageName + "[" + latestVersion + "]" + suffix
  std::string oldExecutable;  // R + sep + "old澈屿" + suffix
  std::string unpackedName;   // packageName + suffix, the entry the package must hold
};

UpdatePaths MakeUpdatePaths(const std::string& runDirectory, const Text& packageName,
                            const Text& latestVersion, const std::string& suffix,
                            PathRules rules = kThisPlatform);

}  // namespace cheyu
