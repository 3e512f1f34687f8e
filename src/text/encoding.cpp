#include "text/encoding.h"

#include <atomic>
#include <cstdint>

#include "text/codepage.h"
#include "text/utf16.h"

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

// The code point of a well-formed sequence of `n` bytes.
char32_t DecodeSequence(std::string_view s, std::size_t n) {
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(s[i]));
  };
  if (n == 2) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  if (n == 3) return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
}

// Texts use few distinct characters: what the code-page tables said for one is remembered, so
// that a plate or a page costs one table call per new character, not one per character. One
// entry a character, shared by every thread: 0 while not asked, else 1 + the length of the
// answer in the low byte and up to three bytes of it above. Every thread that asks first writes
// the same value, so relaxed order is enough.
using Remembered = std::atomic<std::uint32_t>;

std::uint32_t Pack(std::string_view bytes) {
  std::uint32_t entry = static_cast<std::uint32_t>(bytes.size()) + 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    entry |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * (i + 1));
  }
  return entry;
}

void AppendPacked(std::string& out, std::uint32_t entry) {
  const std::size_t n = (entry & 0xFF) - 1;
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<char>(entry >> (8 * (i + 1))));
}

// Appends the GBK bytes of one code point, as GbkEncode gives them ("?" when GBK lacks it).
void AppendGbkOf(std::string& out, char32_t cp) {
  static Remembered known[0x10000];  // the characters GBK may hold are all below U+10000
  if (cp >= 0x10000) {
    out += codepage::GbkEncode(std::u32string_view(&cp, 1));
    return;
  }
  std::uint32_t entry = known[cp].load(std::memory_order_relaxed);
  if (entry == 0) {
    const std::string gbk = codepage::GbkEncode(std::u32string_view(&cp, 1));
    if (gbk.size() > 3) {
      out += gbk;
      return;
    }
    entry = Pack(gbk);
    known[cp].store(entry, std::memory_order_relaxed);
  }
  AppendPacked(out, entry);
}

// Appends the UTF-8 of a two-byte GBK character, as GbkDecode gives it; false, with nothing
// appended, for a pair that is not one character (those go through the table with their
// neighbours).
bool AppendUtf8OfPair(std::string& out, unsigned char lead, unsigned char trail) {
  if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F) return false;
  static Remembered known[126 * 191];
  Remembered& slot = known[(lead - 0x81) * 191 + (trail - 0x40)];
  std::uint32_t entry = slot.load(std::memory_order_relaxed);
  if (entry == 0) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const std::u32string cps = codepage::GbkDecode(std::string_view(pair, 2));
    const std::string utf8 =
        cps.size() == 1 && cps[0] != U'?' ? codepage::Utf8Encode(cps) : std::string();
    entry = utf8.size() <= 3 ? Pack(utf8) : Pack({});
    slot.store(entry, std::memory_order_relaxed);
  }
  if (entry == Pack({})) return false;
  AppendPacked(out, entry);
  return true;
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

// ASCII is the same bytes in GBK and UTF-8: plates, dates and numbers need no table, and the
// other characters are taken one at a time from what each thread remembers.
std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  std::string out;
  out.reserve(gbk.size() + gbk.size() / 2);
  for (std::size_t i = 0; i < gbk.size();) {
    const auto c = static_cast<unsigned char>(gbk[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    if (i + 1 >= gbk.size() || !AppendUtf8OfPair(out, c, static_cast<unsigned char>(gbk[i + 1]))) {
      return codepage::Utf8Encode(codepage::GbkDecode(gbk));
    }
    i += 2;
  }
  return out;
}

Text Utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The text ends at its first NUL; the rest is never converted.
  const std::string_view text = utf8.substr(0, utf8.find('\0'));
  if (IsAscii(text)) return Text(text);
  Text fast;
  fast.reserve(text.size());
  bool wellFormed = true;
  for (std::size_t i = 0; i < text.size() && wellFormed;) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      fast.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const std::size_t n = Utf8SequenceLength(text.substr(i));
    if (n == 0) {
      wellFormed = false;
      break;
    }
    AppendGbkOf(fast, DecodeSequence(text.substr(i), n));
    i += n;
  }
  if (wellFormed) return fast;
  // Malformed bytes: the tables say what each becomes.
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
    const std::string_view character = utf8.substr(i, n);
    if (n == 0 || GbkToUtf8(Utf8ToGbk(character)) != character) return false;
    i += n;
  }
  return true;
}

std::string_view WithoutUtf8Mark(std::string_view utf8) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return utf8.substr(0, kMark.size()) == kMark ? utf8.substr(kMark.size()) : utf8;
}

std::u16string GbkToUtf16(std::string_view gbk) { return utf16::Encode(codepage::GbkDecode(gbk)); }

Text Utf16ToGbk(std::u16string_view utf16) { return codepage::GbkEncode(utf16::Decode(utf16)); }

}  // namespace cheyu
