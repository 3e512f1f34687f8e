#include "lists/number_file_reader.h"

#include <string>
#include <utility>

#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

bool IsUtf16(NumberFileEncoding e) {
  return e == NumberFileEncoding::Utf16Le || e == NumberFileEncoding::Utf16Be;
}

// The UTF-16 unit at byte `pos` (pos + 1 < size).
char16_t UnitAt(std::string_view s, std::size_t pos, NumberFileEncoding e) {
  auto b0 = static_cast<unsigned char>(s[pos]), b1 = static_cast<unsigned char>(s[pos + 1]);
  return e == NumberFileEncoding::Utf16Le ? char16_t(b0 | b1 << 8) : char16_t(b0 << 8 | b1);
}

// The length of the valid UTF-8 character at `pos`, 0 when the bytes there are none.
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
    if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90)) return 0;  // overlong, too big
    return 4;
  }
  return 0;
}

// The length of the GBK character at `pos`, 0 when the bytes there are none (0x80 is the euro
// sign of code page 936).
std::size_t GbkLength(std::string_view s, std::size_t pos) {
  auto c = static_cast<unsigned char>(s[pos]);
  if (c <= 0x80) return 1;
  if (c == 0xFF || pos + 1 >= s.size()) return 0;
  auto t = static_cast<unsigned char>(s[pos + 1]);
  return t >= 0x40 && t <= 0xFE && t != 0x7F ? 2 : 0;
}

bool IsUtf8WithNonAscii(std::string_view text) {
  bool nonAscii = false;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t n = Utf8Length(text, pos);
    if (n == 0) return false;
    nonAscii = nonAscii || n > 1;
    pos += n;
  }
  return nonAscii;
}

std::u16string Units(std::string_view line, NumberFileEncoding e) {
  std::u16string units;
  units.reserve(line.size() / 2);
  for (std::size_t pos = 0; pos + 1 < line.size(); pos += 2) units.push_back(UnitAt(line, pos, e));
  return units;
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

NumberFileLayout NumberFileLayoutOf(std::string_view bytes, NumberFileChoice choice) {
  NumberFileLayout layout;
  switch (choice) {
    case NumberFileChoice::Gbk:
      break;
    case NumberFileChoice::Utf8:
      layout.encoding = NumberFileEncoding::Utf8;
      if (bytes.starts_with(kUtf8Mark)) layout.markSize = kUtf8Mark.size();
      break;
    case NumberFileChoice::Auto:
      for (auto [mark, encoding] : {std::pair{kUtf8Mark, NumberFileEncoding::Utf8},
                                    std::pair{kUtf16LeMark, NumberFileEncoding::Utf16Le},
                                    std::pair{kUtf16BeMark, NumberFileEncoding::Utf16Be}}) {
        if (bytes.starts_with(mark)) {
          layout.encoding = encoding;
          layout.markSize = mark.size();
          break;
        }
      }
      if (layout.markSize == 0 && IsUtf8WithNonAscii(bytes.substr(0, bytes.find('\0')))) {
        layout.encoding = NumberFileEncoding::Utf8;
      }
      break;
  }
  layout.textEnd = bytes.size();
  std::size_t lineEnds = 0;
  if (IsUtf16(layout.encoding)) {
    for (std::size_t pos = layout.markSize; pos + 1 < bytes.size(); pos += 2) {
      char16_t unit = UnitAt(bytes, pos, layout.encoding);
      if (unit == 0) {
        layout.textEnd = pos;
        break;
      }
      if (unit == u'\n') ++lineEnds;
    }
  } else {
    for (std::size_t pos = layout.markSize; pos < bytes.size(); ++pos) {
      if (bytes[pos] == '\0') {
        layout.textEnd = pos;
        break;
      }
      if (bytes[pos] == '\n') ++lineEnds;
    }
  }
  if (layout.textEnd < bytes.size()) {
    layout.nulLine = lineEnds + 1;
    layout.unreadBytes = bytes.size() - layout.textEnd;
  }
  return layout;
}

std::vector<std::string_view> NumberFileLines(std::string_view bytes,
                                              const NumberFileLayout& layout) {
  const std::string_view text = bytes.substr(layout.markSize, layout.textEnd - layout.markSize);
  const std::size_t unit = IsUtf16(layout.encoding) ? 2 : 1;
  auto isUnit = [&](std::size_t pos, char16_t c) {
    return unit == 1 ? text[pos] == static_cast<char>(c) : UnitAt(text, pos, layout.encoding) == c;
  };
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos + unit <= text.size(); pos += unit) {
    if (!isUnit(pos, u'\n')) continue;
    std::size_t end = pos;
    if (end >= start + unit && isUnit(end - unit, u'\r')) end -= unit;
    lines.push_back(text.substr(start, end - start));
    start = pos + unit;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool IsWholeText(std::string_view line, NumberFileEncoding encoding) {
  if (IsUtf16(encoding)) {
    if (line.size() % 2 != 0) return false;
    for (std::size_t pos = 0; pos < line.size(); pos += 2) {
      char16_t u = UnitAt(line, pos, encoding);
      if (u >= 0xDC00 && u <= 0xDFFF) return false;
      if (u >= 0xD800 && u <= 0xDBFF) {
        if (pos + 3 >= line.size()) return false;
        char16_t next = UnitAt(line, pos + 2, encoding);
        if (next < 0xDC00 || next > 0xDFFF) return false;
        pos += 2;
      }
    }
    return true;
  }
  for (std::size_t pos = 0; pos < line.size();) {
    std::size_t n =
        encoding == NumberFileEncoding::Utf8 ? Utf8Length(line, pos) : GbkLength(line, pos);
    if (n == 0 || line[pos] == '\0') return false;
    pos += n;
  }
  return true;
}

std::string_view TrimNumberLine(std::string_view line, NumberFileEncoding encoding) {
  if (encoding == NumberFileEncoding::Gbk) return TrimSpaces(line);
  // In whole UTF-8 or UTF-16 text a space is always a character of its own.
  std::string_view spaces[2];
  switch (encoding) {
    case NumberFileEncoding::Utf16Le:
      spaces[0] = std::string_view(" \0", 2), spaces[1] = std::string_view("\x00\x30", 2);
      break;
    case NumberFileEncoding::Utf16Be:
      spaces[0] = std::string_view("\0 ", 2), spaces[1] = std::string_view("\x30\x00", 2);
      break;
    default:
      spaces[0] = " ", spaces[1] = "\xE3\x80\x80";
      break;
  }
  const std::size_t unit = IsUtf16(encoding) ? 2 : 1;
  auto spaceAt = [&](std::size_t pos) -> std::size_t {
    for (std::string_view space : spaces) {
      if (line.substr(pos, space.size()) == space) return space.size();
    }
    return 0;
  };
  std::size_t begin = 0;
  while (std::size_t n = spaceAt(begin)) begin += n;
  line.remove_prefix(begin);
  for (bool cut = true; cut;) {
    cut = false;
    for (std::string_view space : spaces) {
      // A UTF-8 full-width space at the end is whole; a UTF-16 one sits on a unit boundary.
      if (line.ends_with(space) && (line.size() - space.size()) % unit == 0) {
        line.remove_suffix(space.size());
        cut = true;
      }
    }
  }
  return line;
}

std::string_view NumberFileLineEnd(NumberFileEncoding encoding) {
  switch (encoding) {
    case NumberFileEncoding::Utf16Le:
      return std::string_view("\r\0\n\0", 4);
    case NumberFileEncoding::Utf16Be:
      return std::string_view("\0\r\0\n", 4);
    default:
      return "\r\n";
  }
}

NumberFileReading ReadNumberText(std::string_view bytes, NumberFileChoice choice) {
  NumberFileReading reading;
  reading.layout = NumberFileLayoutOf(bytes, choice);
  const NumberFileEncoding encoding = reading.layout.encoding;
  const std::vector<std::string_view> lines = NumberFileLines(bytes, reading.layout);
  reading.plates.reserve(lines.size());
  for (std::string_view line : lines) {
    Text text;
    bool changed = false;
    // ASCII reads the same in UTF-8 and GBK.
    if (encoding == NumberFileEncoding::Gbk ||
        (encoding == NumberFileEncoding::Utf8 && IsAscii(line))) {
      changed = !IsWholeText(line, NumberFileEncoding::Gbk);
      reading.plates.emplace_back(TrimSpaces(line));
      if (changed) ++reading.changedLines;
      continue;
    }
    if (encoding == NumberFileEncoding::Utf8) {
      if (IsWholeText(line, encoding)) {
        text = Utf8ToGbk(line);
        changed = GbkToUtf8(text) != line;  // characters GBK lacks became "?"
      } else if (reading.layout.markSize > 0 && IsWholeText(line, NumberFileEncoding::Gbk)) {
        // A mark, then GBK (a tool that wrote the mark and its own code page, or a GBK list
        // appended to a UTF-8 one): the plates the user sees in a GBK editor.
        text = Text(line);
        ++reading.gbkLinesAfterMark;
      } else {
        text = Utf8ToGbk(line);
        changed = true;
      }
    } else {
      const std::u16string units = Units(line, encoding);
      text = Utf16ToGbk(units);
      changed = GbkToUtf16(text) != units;  // lone surrogates, characters GBK lacks
      if (line.size() % 2 != 0) {           // half a unit at the end of the text
        text.push_back('?');
        changed = true;
      }
    }
    reading.plates.emplace_back(TrimSpaces(text));
    if (changed) ++reading.changedLines;
  }
  return reading;
}

}  // namespace cheyu
