// Code pages on Windows: MultiByteToWideChar / WideCharToMultiByte with code page 936.
#include <windows.h>

#include "text/codepage.h"

namespace cheyu::codepage {
namespace {

std::u32string FromUtf16(const std::wstring& w) {
  std::u32string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 &&
        w[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

std::wstring ToUtf16(std::u32string_view cps) {
  std::wstring w;
  w.reserve(cps.size());
  for (char32_t c : cps) {
    if (c >= 0x10000) {
      c -= 0x10000;
      w.push_back(wchar_t(0xD800 + (c >> 10)));
      w.push_back(wchar_t(0xDC00 + (c & 0x3FF)));
    } else {
      w.push_back(wchar_t(c));
    }
  }
  return w;
}

std::u32string Decode(UINT cp, std::string_view in) {
  if (in.empty()) return {};
  int n = MultiByteToWideChar(cp, 0, in.data(), int(in.size()), nullptr, 0);
  std::wstring w(n, L'\0');
  MultiByteToWideChar(cp, 0, in.data(), int(in.size()), w.data(), n);
  return FromUtf16(w);
}

// Code page 936 holds nothing past U+FFFF, and WideCharToMultiByte would write one "?" for each
// half of its surrogate pair; such a character is one "?", as on every other platform.
std::u32string OneMarkPerUnheldCharacter(std::u32string_view cps) {
  std::u32string out(cps);
  for (char32_t& c : out) {
    if (c >= 0x10000) c = U'?';
  }
  return out;
}

std::string Encode(UINT cp, std::u32string_view cps) {
  std::wstring w = ToUtf16(cp == CP_UTF8 ? std::u32string(cps) : OneMarkPerUnheldCharacter(cps));
  if (w.empty()) return {};
  const char* def = cp == CP_UTF8 ? nullptr : "?";
  int n = WideCharToMultiByte(cp, 0, w.data(), int(w.size()), nullptr, 0, def, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(cp, 0, w.data(), int(w.size()), out.data(), n, def, nullptr);
  return out;
}

}  // namespace

std::u32string GbkDecode(std::string_view gbk) { return Decode(936, gbk); }
std::u32string Utf8Decode(std::string_view utf8) { return Decode(CP_UTF8, utf8); }
std::string GbkEncode(std::u32string_view cps) { return Encode(936, cps); }
std::string Utf8Encode(std::u32string_view cps) { return Encode(CP_UTF8, cps); }

}  // namespace cheyu::codepage
