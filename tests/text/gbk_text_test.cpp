#include "text/gbk_text.h"

#include <gtest/gtest.h>

#include "text/encoding.h"

namespace cheyu {
namespace {

struct ContainsCase {
  std::string haystack;
  std::string needle;
  bool expected;
};

class ContainsGbkTest : public testing::TestWithParam<ContainsCase> {};

TEST_P(ContainsGbkTest, FindsRunsOnCharacterBoundariesOnly) {
  const ContainsCase& c = GetParam();
  EXPECT_EQ(ContainsGbk(c.haystack, c.needle), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainsGbkTest,
    testing::Values(ContainsCase{"1308", "8", true}, ContainsCase{"1308", "13", true},
                    ContainsCase{"1308", "37", false}, ContainsCase{"1308", "", true},
                    ContainsCase{"", "", false}, ContainsCase{"", "8", false},
                    ContainsCase{"Ab", "ab", false},  // case-sensitive
                    ContainsCase{Gbk("京A12345"), Gbk("京A123"), true},
                    ContainsCase{Gbk("旧京A12345 逾期"), Gbk("京A12345"), true},
                    // 京 is BE A9; "\xA9" alone is its second byte, never a match start.
                    ContainsCase{Gbk("京A"),
                                 "\xA9"
                                 "A",
                                 false},
                    // 丁 = B6 A1, 。= A1 A3: A1 A1 spans two characters, not a full-width space.
                    ContainsCase{"\xB6\xA1\xA1\xA3", "\xA1\xA1", false},
                    ContainsCase{"\xA1\xA1\xB6\xA1", "\xB6\xA1", true}));

struct TrimCase {
  std::string text;
  std::string expected;
};

class TrimSpacesTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimSpacesTest, RemovesAsciiAndFullWidthSpacesAtBothEnds) {
  EXPECT_EQ(TrimSpaces(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimSpacesTest,
    testing::Values(TrimCase{"  a b  ", "a b"}, TrimCase{"\xA1\xA1 x\xA1\xA1 ", "x"},
                    TrimCase{"   ", ""}, TrimCase{"", ""},
                    // A trailing A1 A1 that is the tail of 丁 + the lead of 。is kept.
                    TrimCase{"\xB6\xA1\xA1\xA3", "\xB6\xA1\xA1\xA3"}, TrimCase{"\t x", "\t x"}));

TEST(NarrowFullWidthTest, FullWidthDigitsAndLettersBecomeAscii) {
  const struct {
    const char* typed;  // UTF-8
    const char* narrow;
  } cases[] = {
      {"８", "8"},
      {"０１２３４５６７８９", "0123456789"},
      {"ＸＸＡＡＢ", "XXAAB"},
      {"ＡＺａｚ", "AZaz"},
      {"尾号８，不含４", "尾号8，不含4"},  // the full-width comma stays a character of its own
      {"京Ａ１２３４５", "京A12345"},
      {"＠［｀｛－　", "＠［｀｛－　"},  // neighbours of the digits and letters, and the space
      {"8,68", "8,68"},
  };
  for (const auto& c : cases) EXPECT_EQ(NarrowFullWidth(Gbk(c.typed)), Gbk(c.narrow)) << c.typed;
  // A3 as the second byte of a character is no full-width form: 癣 (D1 A3) followed by "B0".
  EXPECT_EQ(NarrowFullWidth("\xD1\xA3\xB0\xA1"), "\xD1\xA3\xB0\xA1");
}

TEST(CutAtBarsTest, CutsAtEveryBarButNotInsideACharacter) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(CutAtBars("a|b|c"), (V{"a", "b", "c"}));
  EXPECT_EQ(CutAtBars("a|"), (V{"a", ""}));
  EXPECT_EQ(CutAtBars("abc"), (V{"abc"}));
  // 亅 would be a lead byte followed by 0x7C: one character, not a cut.
  EXPECT_EQ(CutAtBars("\x81|x|y"), (V{"\x81|x", "y"}));
}

}  // namespace
}  // namespace cheyu
