#include "text/encoding.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/file_bytes.h"
#include "text/codepage.h"
#include "text/utf16.h"

namespace cheyu {
namespace {

struct UrlCase {
  std::string input;
  bool keepSafe;
  bool asUtf8;
  std::string expected;
};

TEST(UrlEncode, EscapesAllButSafeCharactersAsGbkOrUtf8) {
  const std::string jing = "\xBE\xA9";  // 京 in GBK
  const UrlCase cases[] = {
      {jing + "A12345", true, true, "%E4%BA%ACA12345"},
      {jing + "A", true, true, "%E4%BA%ACA"},
      {"abc", false, false, "%61%62%63"},
      {"a b/c_~*.-", true, false, "a%20b%2Fc%5F%7E%2A.-"},
      {"", false, false, ""},
      {"", true, true, ""},
      {"./0", true, false, ".%2F0"},
      {jing, true, false, "%BE%A9"},
      {std::string("\x01\x0F", 2), false, false, "%01%0F"},
      {"AZaz09", true, false, "AZaz09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlEncode(c.input, c.keepSafe, c.asUtf8), c.expected) << c.input;
  }
}

TEST(Conversions, GbkAndUtf8) {
  struct Case {
    std::string gbk;
    std::string utf8;
  } cases[] = {
      {"\xCB\xD5"
       "E",
       "\xE8\x8B\x8F"
       "E"},  // 苏E
      {"\xBE\xA9"
       "A12345",
       "京A12345"},
      {"\xA1\xA1", "\u3000"},
      {"\x80", "€"},
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToGbk(c.utf8), c.gbk) << c.utf8;
    EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.utf8;
  }
}

TEST(Conversions, WhatGbkCannotHoldBecomesQuestionMark) {
  EXPECT_EQ(Utf8ToGbk("a😀b"), "a?b");
  EXPECT_EQ(Utf8ToGbk("\xEA\xB0\x80"), "?");  // Hangul: not in GBK
  // Malformed UTF-8 still gives a text.
  EXPECT_FALSE(Utf8ToGbk("\xFF\xFE"
                         "x")
                   .empty());
  EXPECT_EQ(Utf8ToGbk("\xFF"
                      "x")
                .back(),
            'x');
  // A byte-order mark is a character like any other; GBK has none, so "?".
  EXPECT_EQ(Utf8ToGbk("\xEF\xBB\xBF"
                      "a"),
            "?a");
}

// No character vanishes: each one GBK lacks leaves a "?" (iconv writes nothing at all for the
// tag characters U+E0000-U+E007F).
TEST(Conversions, EveryCharacterLeavesAMark) {
  EXPECT_EQ(Utf8ToGbk("a\U000E0001b"), "a?b");
  EXPECT_EQ(Utf16ToGbk(u"a\U000E0001b\U000E007F"), "a?b?");
  auto utf8 = [](char32_t c) { return codepage::Utf8Encode(std::u32string_view(&c, 1)); };
  std::vector<char32_t> points;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (c < 0xD800 || c > 0xDFFF) points.push_back(c);
  }
  for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x3FF) points.push_back(c);
  for (char32_t c = 0xE0000; c < 0xE0200; ++c) points.push_back(c);
  for (char32_t c : points) {
    Text gbk = Utf8ToGbk("a" + utf8(c) + "b");
    ASSERT_GE(gbk.size(), 3u) << std::hex << static_cast<unsigned long>(c);
    ASSERT_EQ(gbk.front(), 'a');
    ASSERT_EQ(gbk.back(), 'b');
  }
}

// A text that passes may skip the trip through GBK: for it the trip changes nothing. Chinese
// pages pass; a character GBK lacks or any byte that is not well-formed UTF-8 does not.
TEST(Conversions, TextsThatComeBackFromGbkUnchanged) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"A1B300 ~ A1B399", true},
      {"京A1B308,苏E 粤B·成功！", true},
      {"a😀", false},
      {"\xEF\xBB\xBF{}", false},        // the byte-order mark: GBK has none
      {std::string("a\0b", 3), false},  // the text would end at the NUL
      {"\xE4\xBA", false},              // a cut character
      {"\xC0\xAF", false},              // overlong "/"
      {"\xE0\x80\xAF", false},          // overlong "/"
      {"\xED\xA0\x80", false},          // a surrogate
      {"\xF4\x90\x80\x80", false},      // past U+10FFFF
      {"\x80", false},
      {"\xFF", false},
  };
  for (const auto& [utf8, passes] : cases) {
    EXPECT_EQ(RoundTripsThroughGbk(utf8), passes) << test::Hex(utf8);
    if (passes) {
      EXPECT_EQ(GbkToUtf8(Utf8ToGbk(utf8)), utf8);
    }
  }
  // Every character: one that passes comes back as itself.
  auto utf8 = [](char32_t c) { return codepage::Utf8Encode(std::u32string_view(&c, 1)); };
  for (char32_t c = 0x80; c < 0x30000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string one = utf8(c);
    if (RoundTripsThroughGbk(one)) {
      ASSERT_EQ(GbkToUtf8(Utf8ToGbk(one)), one) << test::Hex(one);
    }
  }
}

TEST(Conversions, ByteOrderMarkDroppedOnlyAtTheStart) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xEF\xBB\xBF{}", "{}"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBB\xBF"},
      {" \xEF\xBB\xBF", " \xEF\xBB\xBF"},
      {"\xEF\xBB", "\xEF\xBB"},
      {"", ""},
  };
  for (const auto& [text, after] : cases)
    EXPECT_EQ(WithoutUtf8Mark(text), after) << test::Hex(text);
}

// The conversions take characters one at a time and remember them; that must give what the
// tables give for the whole text, for every character and every two-byte GBK pair.
TEST(Conversions, OneCharacterAtATimeIsTheWholeTable) {
  auto utf8 = [](char32_t c) { return codepage::Utf8Encode(std::u32string_view(&c, 1)); };
  for (char32_t c = 0x80; c <= 0x10FFFF; c += (c < 0x30000 ? 1 : 0x3FF)) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string text = "a" + utf8(c) + "b";
    ASSERT_EQ(Utf8ToGbk(text), codepage::GbkEncode(codepage::Utf8Decode(text))) << test::Hex(text);
  }
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (int trail = 0x00; trail <= 0xFF; ++trail) {
      const std::string text = {'a', static_cast<char>(lead), static_cast<char>(trail), 'b'};
      ASSERT_EQ(GbkToUtf8(text), codepage::Utf8Encode(codepage::GbkDecode(text)))
          << test::Hex(text);
    }
  }
  // Runs of characters, and what is no character in the middle of them.
  const std::string mixed[] = {Gbk("京A苏E粤B"), "\xBE\xA9\xFF\xBE\xA9", "\xBE", "\x80\xBE\xA9",
                               "a\xBE\xA9"};
  for (const std::string& gbk : mixed) {
    EXPECT_EQ(GbkToUtf8(gbk), codepage::Utf8Encode(codepage::GbkDecode(gbk))) << test::Hex(gbk);
  }
}

// What GBK lacks is "?", never a look-alike: the Windows tables would write "²" as "2" or "¢"
// as "￠" unless told not to. What GBK holds keeps its own form.
TEST(Conversions, NoLookAlikeForWhatGbkLacks) {
  const struct {
    const char* utf8;
    const char* gbk;  // hex
  } cases[] = {
      {"²", "3F"},    {"³", "3F"},      {"¹", "3F"},    {"ª", "3F"},       {"º", "3F"},
      {"¦", "3F"},    {"\u00AD", "3F"}, {"µ", "3F"},    {"¢", "3F"},       {"£", "3F"},
      {"¥", "3F"},    {"´", "3F"},      {"¯", "3F"},    {"À", "3F"},       {"㐀", "3F"},
      {"㐁", "3F"},   {"㑳", "3F"},     {"䶵", "3F"},   {"８", "A3B8"},    {"Ａ", "A3C1"},
      {"ａ", "A3E1"}, {"～", "A1AB"},   {"￠", "A1E9"}, {"￡", "A1EA"},    {"￣", "A3FE"},
      {"￥", "A3A4"}, {"·", "A1A4"},    {"€", "80"},    {"x²y", "783F79"}, {"京²", "BEA93F"},
  };
  auto hex = [](const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) out += {kHex[b >> 4], kHex[b & 15]};
    return out;
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(Utf8ToGbk(c.utf8)), c.gbk) << c.utf8;
    EXPECT_EQ(hex(Utf16ToGbk(utf16::Encode(codepage::Utf8Decode(c.utf8)))), c.gbk) << c.utf8;
  }
}

// Every two-byte character of the code page's table comes back as the same two bytes (the
// platform's table may hold more than GBK's 21791, as the Windows one does).
TEST(Conversions, EveryGbkCharacterRoundTrips) {
  std::size_t characters = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u32string decoded = codepage::GbkDecode(bytes);
      if (decoded.size() != 1 || decoded[0] == U'?') continue;  // not in the table
      ++characters;
      ASSERT_EQ(codepage::GbkEncode(decoded), bytes) << std::hex << lead << " " << trail;
      ASSERT_EQ(Utf8ToGbk(GbkToUtf8(bytes)), bytes) << std::hex << lead << " " << trail;
    }
  }
  EXPECT_GE(characters, 21791u);
}

// A byte that starts no character is one "?" (GBK) or one U+FFFD (UTF-8), and what follows it is
// read on its own: an ASCII byte after a bad lead byte stays.
TEST(Conversions, EachBadByteIsOneMark) {
  const struct {
    std::string gbk;
    std::u16string utf16;
  } gbk[] = {
      {"\x81\x33", u"?3"},    {"1245\x81\x33", u"1245?3"},
      {"\x81\x7F", u"?\x7F"}, {"\xFE\x30\xBE\xA9", u"?0京"},
      {"\xBE", u"?"},         {"a\xBE\xA9\xBE", u"a京?"},
  };
  for (const auto& c : gbk) EXPECT_EQ(GbkToUtf16(c.gbk), c.utf16) << c.gbk;
  const struct {
    std::string utf8;
    std::u32string cps;
  } utf8[] = {
      {"\xE4\xBA", U"\uFFFD\uFFFD"},
      {"\xE4\xBA"
       "A",
       U"\uFFFD\uFFFDA"},
      {"\xC0\x80", U"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"\xFF"
       "x\xE4\xBA\xAC",
       U"\uFFFDx京"},
  };
  for (const auto& c : utf8) EXPECT_EQ(codepage::Utf8Decode(c.utf8), c.cps) << c.utf8;
}

TEST(Conversions, TextEndsAtFirstNul) { EXPECT_EQ(Utf8ToGbk(std::string("ab\0cd", 5)), "ab"); }

TEST(Conversions, Utf16RoundTrip) {
  EXPECT_EQ(GbkToUtf16("\xBE\xA9"
                       "A"),
            u"京A");
  EXPECT_EQ(Utf16ToGbk(u"京A"),
            "\xBE\xA9"
            "A");
  EXPECT_EQ(Utf16ToGbk(u"😀"), "?");
  // A GBK trail byte in the ASCII range is part of the character, not a letter.
  EXPECT_EQ(GbkToUtf16("\x81\x40"), u"丂");
}

TEST(Conversions, GbkLiteralHelper) {
  EXPECT_EQ("筛选完毕！"_gbk, Utf8ToGbk("筛选完毕！"));
  EXPECT_EQ(Gbk("京"), "\xBE\xA9");
}

}  // namespace
}  // namespace cheyu
