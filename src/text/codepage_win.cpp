// Code pages on Windows: MultiByteToWideChar / WideCharToMultiByte with code page 936 and UTF-8.
#include <windows.h>

#include <algorithm>

#include "text/codepage.h"
#include "text/utf16.h"

namespace cheyu::codepage {
namespace {

// The API's wide strings are UTF-16 code units, as char16_t is.
wchar_t* Wide(char16_t* units) { return reinterpret_cast<wchar_t*>(units); }
const wchar_t* Wide(const char16_t* units) { return reinterpret_cast<const wchar_t*>(units); }

// Appends `in` converted whole; false, with nothing appended, when it holds a byte sequence that
// is not valid in `cp`.
bool AppendValid(UINT cp, std::string_view in, std::u16string& out) {
  const int size = static_cast<int>(in.size());
  const int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, in.data(), size, nullptr, 0);
  if (n <= 0) return false;
  const std::size_t before = out.size();
  out.resize(before + static_cast<std::size_t>(n));
  MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, in.data(), size, Wide(out.data() + before), n);
  return true;
}

// The bytes of the character that starts at `pos`, as the lead byte announces it.
std::size_t SequenceLength(UINT cp, std::string_view in, std::size_t pos) {
  const unsigned char b = static_cast<unsigned char>(in[pos]);
  std::size_t length = 1;
  if (cp == CP_UTF8) {
    length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  } else if (b >= 0x81 && b <= 0xFE) {
    length = 2;
  }
  return std::min(length, in.size() - pos);
}

// A valid text is converted in one call. Otherwise each character is converted on its own, and
// a byte that starts no valid character gives `bad` and the next byte is read afresh, as the
// tables of the other platforms do: left to the API, an invalid lead byte would swallow the
// ASCII byte after it.
std::u32string Decode(UINT cp, std::string_view in, char16_t bad) {
  std::u16string units;
  if (in.empty() || AppendValid(cp, in, units)) return utf16::Decode(units);
  for (std::size_t pos = 0; pos < in.size();) {
    const std::size_t length = SequenceLength(cp, in, pos);
    if (AppendValid(cp, in.substr(pos, length), units)) {
      pos += length;
    } else {
      units.push_back(bad);
      ++pos;
    }
  }
  return utf16::Decode(units);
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

// Without WC_NO_BEST_FIT_CHARS the API writes a look-alike for about 400 characters that GBK
// cannot hold ("²" as "2", "ª" as "a"); with it each of them is the default character "?".
// UTF-8 takes neither the flag nor a default character.
std::string Encode(UINT cp, std::u32string_view cps) {
  const bool utf8 = cp == CP_UTF8;
  const std::u16string units =
      utf16::Encode(utf8 ? std::u32string(cps) : OneMarkPerUnheldCharacter(cps));
  if (units.empty()) return {};
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* mark = utf8 ? nullptr : "?";
  const int size = static_cast<int>(units.size());
  const int n = WideCharToMultiByte(cp, flags, Wide(units.data()), size, nullptr, 0, mark, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(cp, flags, Wide(units.data()), size, out.data(), n, mark, nullptr);
  return out;
}

}  // namespace

std::u32string GbkDecode(std::string_view gbk) { return Decode(936, gbk, u'?'); }
std::u32string Utf8Decode(std::string_view utf8) { return Decode(CP_UTF8, utf8, u'\uFFFD'); }
std::string GbkEncode(std::u32string_view cps) { return Encode(936, cps); }
std::string Utf8Encode(std::u32string_view cps) { return Encode(CP_UTF8, cps); }

}  // namespace cheyu::codepage
