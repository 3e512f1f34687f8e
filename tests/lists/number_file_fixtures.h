#pragma once
// One list of plates saved as the editors of Windows and Linux save it: GBK, UTF-8 with and
// without a byte-order mark, UTF-16 LE and BE behind their marks, each with CR LF and with LF.
// The bytes come from the compiler's own literals (UTF-8, UTF-16) and the GBK table, never
// from the reader under test.
#include <string>
#include <string_view>
#include <vector>

#include "text/encoding.h"

namespace cheyu::test {

// A line as UTF-8 and as UTF-16, written once: NUMBER_LINE("京A1").
struct NumberLine {
  std::string_view utf8;
  std::u16string_view utf16;
};
#define NUMBER_LINE(text) \
  ::cheyu::test::NumberLine { text, u"" text }

enum class SavedAs { Gbk, Utf8, Utf8Marked, Utf16Le, Utf16Be };

struct SavedFile {
  const char* name;
  SavedAs as;
  bool crLf;
};

inline const SavedFile kSavedFiles[] = {
    {"gbk-crlf", SavedAs::Gbk, true},
    {"gbk-lf", SavedAs::Gbk, false},
    {"utf8-crlf", SavedAs::Utf8, true},
    {"utf8-lf", SavedAs::Utf8, false},
    {"utf8-bom-crlf", SavedAs::Utf8Marked, true},
    {"utf8-bom-lf", SavedAs::Utf8Marked, false},
    {"utf16le-crlf", SavedAs::Utf16Le, true},
    {"utf16le-lf", SavedAs::Utf16Le, false},
    {"utf16be-crlf", SavedAs::Utf16Be, true},
    {"utf16be-lf", SavedAs::Utf16Be, false},
};

// The bytes of `lines`, each ended as `file` ends them.
inline std::string SavedBytes(const SavedFile& file, const std::vector<NumberLine>& lines) {
  std::string out;
  auto unit = [&](char16_t u) {
    char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
    if (file.as == SavedAs::Utf16Le) {
      out += low, out += high;
    } else {
      out += high, out += low;
    }
  };
  switch (file.as) {
    case SavedAs::Utf8Marked:
      out = "\xEF\xBB\xBF";
      break;
    case SavedAs::Utf16Le:
    case SavedAs::Utf16Be:
      unit(0xFEFF);
      break;
    default:
      break;
  }
  for (const NumberLine& line : lines) {
    switch (file.as) {
      case SavedAs::Gbk:
        out += Gbk(line.utf8) + (file.crLf ? "\r\n" : "\n");
        break;
      case SavedAs::Utf8:
      case SavedAs::Utf8Marked:
        out += std::string(line.utf8) + (file.crLf ? "\r\n" : "\n");
        break;
      case SavedAs::Utf16Le:
      case SavedAs::Utf16Be:
        for (char16_t u : line.utf16) unit(u);
        if (file.crLf) unit(u'\r');
        unit(u'\n');
        break;
    }
  }
  return out;
}

// The plates every one of these files holds, and the GBK rows an import makes of them: an empty
// line is a row with an empty plate, spaces (ASCII and full-width) are trimmed.
inline std::vector<NumberLine> SavedPlates() {
  return {NUMBER_LINE("京A12345"), NUMBER_LINE(""), NUMBER_LINE("　粤B6789C "),
          NUMBER_LINE("沪C1D2E")};
}
inline std::vector<Text> SavedRows() {
  return {Gbk("京A12345"), "", Gbk("粤B6789C"), Gbk("沪C1D2E")};
}

}  // namespace cheyu::test
