#include "text/encoding.h"

#include <cstdint>
#include <unordered_map>

#include "text/codepage.h"

namespace cheyu {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The length of the well-formed UTF-8 sequence at the start of `s` (RFC 3629: no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto trail = [&](std::size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  const unsigned char lead = b(0);
  if (lead >= 0xC2 && lead <= 0xDF) return trail(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!trail(1) || !trail(2)) return 0;
    if (lead == 0xE0 && b(1) < 0xA0) return 0;  // overlong
    if (lead == 0xED && b(1) > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!trail(1) || !trail(2) || !trail(3)) return 0;
    if (lead == 0xF0 && b(1) < 0x90) return 0;  // overlong
    if (lead == 0xF4 && b(1) > 0x8F) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

// Whether one character (its UTF-8 bytes) comes back from GBK as itself. Pages use few distinct
// characters, so each thread remembers its answers.
bool CharacterRoundTrips(std::string_view character) {
  thread_local std::unordered_map<std::uint32_t, bool> known;
  std::uint32_t key = 0;
  for (char c : character) key = key << 8 | static_cast<unsigned char>(c);
  if (auto it = known.find(key); it != known.end()) return it->second;
  if (known.size() >= 65536) known.clear();
  const bool same = GbkToUtf8(Utf8ToGbk(character)) == character;
  known.emplace(key, same);
  return same;
}

bool IsSafeByte(unsigned char b) {
  return (b >= 0x2D && b <= 0x39 && b != '/') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

}  // namespace

Text UrlEncode(std::string_view text, bool keepSafe, bool asUtf8) {
  if (text.empty()) return {};
  std::string bytes = asUtf8 ? GbkToUtf8(text) : std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text out;
  out.reserve(bytes.size() * 3);
  for (unsigned char b : bytes) {
    if (keepSafe && IsSafeByte(b)) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

// ASCII is the same bytes in GBK and UTF-8: plates, dates and numbers need no table.
std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  return codepage::Utf8Encode(codepage::GbkDecode(gbk));
}

Text Utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) return {};
  if (IsAscii(utf8)) return Text(utf8.substr(0, utf8.find('\0')));
  Text out = codepage::GbkEncode(codepage::Utf8Decode(utf8));
  if (auto nul = out.find('\0'); nul != Text::npos) out.resize(nul);
  return out;
}

bool RoundTripsThroughGbk(std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c == 0) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(utf8.substr(i));
    if (n == 0 || !CharacterRoundTrips(utf8.substr(i, n))) return false;
    i += n;
  }
  return true;
}

std::string_view WithoutUtf8Mark(std::string_view utf8) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return utf8.substr(0, kMark.size()) == kMark ? utf8.substr(kMark.size()) : utf8;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  std::u16string out;
  for (char32_t c : codepage::GbkDecode(gbk)) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

Text Utf16ToGbk(std::u16string_view utf16) {
  std::u32string cps;
  cps.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    cps.push_back(c);
  }
  return codepage::GbkEncode(cps);
}

}  // namespace cheyu
