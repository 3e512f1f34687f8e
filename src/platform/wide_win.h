#pragma once
// Windows: the UTF-8 paths and names of the program as the wide strings the API takes.
#include <windows.h>

#include <string>

namespace cheyu {

inline std::wstring Wide(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
  return w;
}

}  // namespace cheyu
