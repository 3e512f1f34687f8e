#include "cli/line_check.h"

#include "text/gbk_text.h"

namespace cheyu {
namespace {

// The length of the valid character at `pos`, 0 when the bytes there are no valid character.
std::size_t Utf8Length(std::string_view s, std::size_t pos) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  auto trail = [&](std::size_t i) { return pos + i < s.size() && (b(i) & 0xC0) == 0x80; };
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return trail(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!trail(1) || !trail(2)) return 0;
    if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0)) return 0;  // overlong, surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!trail(1) || !trail(2) || !trail(3)) return 0;
    if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90))
      return 0;  // overlong, > U+10FFFF
    return 4;
  }
  return 0;
}

std::size_t GbkLength(std::string_view s, std::size_t pos) {
  auto c = static_cast<unsigned char>(s[pos]);
  if (c < 0x80) return 1;
  if (c == 0x80 || c == 0xFF || pos + 1 >= s.size()) return 0;
  auto t = static_cast<unsigned char>(s[pos + 1]);
  return t >= 0x40 && t <= 0xFE && t != 0x7F ? 2 : 0;
}

}  // namespace

std::optional<std::size_t> FirstUnreadableLine(std::string_view bytes, FileEncoding encoding) {
  std::size_t line = 1;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t n = bytes[pos] == '\0'               ? 0
                    : encoding == FileEncoding::Utf8 ? Utf8Length(bytes, pos)
                                                     : GbkLength(bytes, pos);
    if (n == 0) return line;
    if (bytes[pos] == '\n') ++line;
    pos += n;
  }
  return std::nullopt;
}

std::string_view TrimLine(std::string_view line, FileEncoding encoding) {
  if (encoding == FileEncoding::Gbk) return TrimSpaces(line);
  // In valid UTF-8 the full-width space E3 80 80 is always one whole character.
  constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";
  for (bool cut = true; cut;) {
    cut = false;
    for (std::string_view space : {std::string_view(" "), kFullWidthSpace}) {
      if (line.starts_with(space)) {
        line.remove_prefix(space.size());
        cut = true;
      }
      if (line.ends_with(space)) {
        line.remove_suffix(space.size());
        cut = true;
      }
    }
  }
  return line;
}

}  // namespace cheyu
