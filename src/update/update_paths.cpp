#include "update/update_paths.h"

#include <cctype>

#include "text/encoding.h"

namespace cheyu {
namespace {

bool HoldsNone(std::string_view s, std::string_view chars) {
  return s.find_first_of(chars) == std::string_view::npos;
}

}  // namespace

bool IsPlainFileNamePart(const Text& part) {
  std::string utf8 = GbkToUtf8(part);
  return !utf8.empty() && utf8 != "." && utf8 != ".." && HoldsNone(utf8, "\\/:?<>*|\"");
}

bool RenameRuleAllows(std::string_view target, PathRules rules) {
  if (target.empty()) return false;
  if (rules == PathRules::kWindows) {
    char first = static_cast<char>(std::toupper(static_cast<unsigned char>(target[0])));
    if (first < 'A' || first > 'Z') return false;
    if (target.find(":\\") == std::string_view::npos &&
        target.find(":/") == std::string_view::npos) {
      return false;
    }
  } else if (target[0] != '/') {
    return false;
  }
  size_t cut = target.find_last_of("/\\");
  std::string_view last = cut == std::string_view::npos ? target : target.substr(cut + 1);
  return !last.empty() && HoldsNone(last, "?/\\<>*|:\"");
}

UpdatePaths MakeUpdatePaths(const std::string& runDirectory, const Text& packageName,
                            const Text& latestVersion, const std::string& suffix, PathRules rules) {
  std::string base = runDirectory + PathSeparator(rules);
  std::string name = GbkToUtf8(packageName);
  UpdatePaths p;
  p.package = base + name + ".zip";
  p.unpackedName = name + suffix;
  p.unpacked = base + p.unpackedName;
  p.newExecutable = base + name + "[" + GbkToUtf8(latestVersion) + "]" + suffix;
  p.oldExecutable = base + "old澈屿" + suffix;
  return p;
}

}  // namespace cheyu
