#pragma once
// Paths are kept as UTF-8 strings; the standard library takes them through this.
#include <filesystem>
#include <string>

namespace cheyu {

inline std::filesystem::path NativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace cheyu
