#pragma once
// Windows: the UTF-8 paths and names of the program as the wide strings the API takes.
#include <windows.h>

#include <optional>
#include <string>

namespace cheyu {

// Nothing for bytes that are not UTF-8: such a name is refused, never turned into another name
// (each bad byte would otherwise become U+FFFD).
inline std::optional<std::wstring> Wide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, w.data(), n);
  return w;
}

}  // namespace cheyu
