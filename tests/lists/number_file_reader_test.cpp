#include "lists/number_file_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lists/number_file_fixtures.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using test::SavedAs;

NumberFileEncoding EncodingOf(SavedAs as) {
  switch (as) {
    case SavedAs::Gbk:
      return NumberFileEncoding::Gbk;
    case SavedAs::Utf8:
    case SavedAs::Utf8Marked:
      return NumberFileEncoding::Utf8;
    case SavedAs::Utf16Le:
      return NumberFileEncoding::Utf16Le;
    case SavedAs::Utf16Be:
      return NumberFileEncoding::Utf16Be;
  }
  return NumberFileEncoding::Gbk;
}

TEST(ReadNumberTextTest, EveryEditorsFileGivesTheSameRows) {
  for (const test::SavedFile& file : test::kSavedFiles) {
    SCOPED_TRACE(file.name);
    const NumberFileReading reading = ReadNumberText(test::SavedBytes(file, test::SavedPlates()));
    EXPECT_EQ(reading.plates, test::SavedRows());
    EXPECT_EQ(reading.layout.encoding, EncodingOf(file.as));
    EXPECT_EQ(reading.changedLines, 0u);
    EXPECT_EQ(reading.gbkLinesAfterMark, 0u);
    EXPECT_FALSE(reading.layout.nulLine);
  }
}

// UTF-16 text as the compiler writes it, behind the little-endian mark.
std::string Utf16Le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t u : text) out += static_cast<char>(u & 0xFF), out += static_cast<char>(u >> 8);
  return out;
}

TEST(ReadNumberTextTest, SaysWhatItCouldNotReadAsTheFileSaysIt) {
  const std::string nul(1, '\0');
  const struct {
    const char* what;
    std::string bytes;
    NumberFileChoice choice;
    std::vector<Text> plates;
    std::size_t changed, gbkAfterMark;
    std::optional<std::size_t> nulLine;
    std::size_t unread;
  } cases[] = {
      {"a mark, then GBK lines among UTF-8 ones",
       "\xEF\xBB\xBF" + Gbk("京A12345\r\n") + "粤B1\r\n" + Gbk("沪C2\r\n"),
       NumberFileChoice::Auto,
       {Gbk("京A12345"), Gbk("粤B1"), Gbk("沪C2")},
       0,
       2,
       {},
       0},
      {"a mark, then bytes neither UTF-8 nor GBK",
       "\xEF\xBB\xBF"
       "a\xFF\r\nb\r\n",
       NumberFileChoice::Auto,
       {"a?", "b"},
       1,
       0,
       {},
       0},
      {"a NUL on line 2 ends the text",
       "a\r\nb" + nul + "c\r\nd\r\n",
       NumberFileChoice::Auto,
       {"a", "b"},
       0,
       0,
       2,
       7},
      {"a NUL unit in UTF-16",
       Utf16Le(u"a\r\nb") + std::string(2, '\0') + std::string("c\0", 2),
       NumberFileChoice::Auto,
       {"a", "b"},
       0,
       0,
       2,
       4},
      {"a NUL byte inside a UTF-16 unit is no NUL",
       Utf16Le(u"\u4E00A"),
       NumberFileChoice::Auto,
       {Gbk("一A")},
       0,
       0,
       {},
       0},
      {"a character GBK lacks",
       "京A1\n😀B2\n",
       NumberFileChoice::Auto,
       {Gbk("京A1"), "?B2"},
       1,
       0,
       {},
       0},
      {"a GBK lead byte without its trail byte",
       Gbk("京A1\r\n") + "\x81\r\n",
       NumberFileChoice::Auto,
       {Gbk("京A1"), "\x81"},
       1,
       0,
       {},
       0},
      {"a lone surrogate",
       Utf16Le(u"A\xD800\nB\n"),
       NumberFileChoice::Auto,
       {"A?", "B"},
       1,
       0,
       {},
       0},
      {"half a unit at the end",
       Utf16Le(u"A1\nB") + "\x42",
       NumberFileChoice::Auto,
       {"A1", "B?"},
       1,
       0,
       {},
       0},
      {"ASCII stays GBK", "A1\r\n", NumberFileChoice::Auto, {"A1"}, 0, 0, {}, 0},
      {"GBK that is not UTF-8 stays GBK",
       Gbk("京A1\r\n"),
       NumberFileChoice::Auto,
       {Gbk("京A1")},
       0,
       0,
       {},
       0},
      {"UTF-8 without a mark", "京A1\r\n", NumberFileChoice::Auto, {Gbk("京A1")}, 0, 0, {}, 0},
      {"told GBK, UTF-8 bytes stay as they are",
       "京A1\r\n",
       NumberFileChoice::Gbk,
       {"\xE4\xBA\xAC"
        "A1"},
       0,
       0,
       {},
       0},
      {"told UTF-8, the mark is dropped",
       "\xEF\xBB\xBF"
       "京A1\r\n",
       NumberFileChoice::Utf8,
       {Gbk("京A1")},
       0,
       0,
       {},
       0},
      {"a lone CR stays in its line", "a\rb\r\n", NumberFileChoice::Auto, {"a\rb"}, 0, 0, {}, 0},
      {"the piece after the last line end counts when not empty",
       "a\r\n b",
       NumberFileChoice::Auto,
       {"a", "b"},
       0,
       0,
       {},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const NumberFileReading reading = ReadNumberText(c.bytes, c.choice);
    EXPECT_EQ(reading.plates, c.plates);
    EXPECT_EQ(reading.changedLines, c.changed);
    EXPECT_EQ(reading.gbkLinesAfterMark, c.gbkAfterMark);
    EXPECT_EQ(reading.layout.nulLine, c.nulLine);
    EXPECT_EQ(reading.layout.unreadBytes, c.unread);
  }
}

}  // namespace
}  // namespace cheyu
