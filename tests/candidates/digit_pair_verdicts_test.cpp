#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "candidates/candidate_generation.h"
#include "candidates/pattern_rules.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// Rules of every form, shorter than the part, as long as a five- or six-character part, and
// with letters that the fixed characters bind or leave to the varying digits.
const char* const kRules[] = {
    "XXAAB",
    "XABAB",
    "XXX88",
    "AABB",
    "ABAB",
    "AAA",
    "ABC",
    "BA",
    "AB",
    "A",
    "X",
    "XXXXX",
    "XXXXXA",
    "AAAAAA",
    "ABCDEF",
    "ABCDE",
    "FAF",
    "XAXA",
    "XXAA",
    "G8",
    "XX\"A\"8",
    "\"X\"",
    "XX“学”",
    "1B3AA",
    "尾号8",
    "尾号68",
    "尾号123456",
    "尾号00",
    "顺子",
    "豹子",
    "不含4",
    "不含0123456789",
    "不含19",
    "XXAAB，尾号9",
    "顺子，豹子，不含4",
    "XXXXXA，XXAA",
};

std::size_t Offset(const std::string& part, std::size_t nth) {
  std::size_t found = std::string::npos;
  for (std::size_t i = 0, seen = 0; i < part.size(); ++i) {
    if (part[i] == '?' && seen++ == nth) found = i;
  }
  return found;
}

// Every part × rule × pair of digits: the lookup decides what matching the whole part decides.
TEST(DigitPairVerdictsTest, LookupDecidesAsTheMatcherOnTheWholePart) {
  std::vector<std::string> parts = {"1B3??", "D123??", "12?B?", "?BCDE", "ABCDE", "88?8?",
                                    "345??", "98?6?",  "?8?",   "A3?",   "1?",    "G?8?A3",
                                    "?1234", "12?4?5", "AD1??", "?9?"};
  // Every fixed context of three digits from a few that make runs, repeats and bound letters.
  for (char a : std::string("1238")) {
    for (char b : std::string("1238")) {
      for (char c : std::string("1238")) parts.push_back(std::string{a, b, c, '?', '?'});
    }
  }
  for (const char* ruleText : kRules) {
    Text error;
    std::optional<PatternRules> rules = PatternRules::Parse(Gbk(ruleText), &error);
    ASSERT_TRUE(rules) << GbkToUtf8(error);
    for (const std::string& pattern : parts) {
      const std::size_t first = Offset(pattern, 0), second = Offset(pattern, 1);
      const std::size_t highAt = second == std::string::npos ? second : first;
      const std::size_t lowAt = second == std::string::npos ? first : second;
      PatternRules::DigitPairVerdicts verdicts = rules->VerdictsOnDigits(pattern, highAt, lowAt);
      for (unsigned high = 0; high < 10; ++high) {
        for (unsigned low = 0; low < 10; ++low) {
          std::string part = pattern;
          if (highAt != std::string::npos) part[highAt] = static_cast<char>('0' + high);
          if (lowAt != std::string::npos) part[lowAt] = static_cast<char>('0' + low);
          ASSERT_EQ(verdicts.Passes(high, low), rules->Matches(part))
              << ruleText << " on " << part << " from " << pattern;
        }
      }
    }
  }
}

// Segments whose values pass a hundred, of one digit, of none, with a digit as the city letter,
// new-energy and with a Chinese character: the filter keeps exactly the values the rules match.
TEST(DigitPairVerdictsTest, ExpansionKeepsWhatTheRulesMatch) {
  const char* const segments[] = {"A1B350 ~", "AD12399 ~", "ABCDE1 ~", "ABCDEF ~", "123456 ~",
                                  "AB1234 ~", "A9B999 ~",  "A12学3 ~", "AD0000 ~", "A00B0 ~"};
  for (const char* ruleText : kRules) {
    std::optional<PatternRules> rules = PatternRules::Parse(Gbk(ruleText), nullptr);
    ASSERT_TRUE(rules);
    for (const char* utf8 : segments) {
      const Text segment = Gbk(utf8);
      std::vector<Text> all, kept, expected;
      ExpandSegment(segment, Gbk("京"), {}, {}, all);
      for (const Text& plate : all) {
        // After the province character and the city letter.
        if (rules->Matches(std::string_view(plate).substr(3))) expected.push_back(plate);
      }
      ExpandSegment(segment, Gbk("京"), {}, {}, *rules, kept);
      EXPECT_EQ(kept, expected) << ruleText << " on " << utf8;
      // With digit groups too: the groups still come first and drop their values.
      std::vector<Text> grouped, groupedExpected;
      ExpandSegment(segment, Gbk("京"), {"5"}, {"7"}, *rules, grouped);
      for (const Text& plate : expected) {
        std::string_view rest = std::string_view(plate).substr(2);
        if (rest.find('5') != std::string_view::npos && rest.find('7') == std::string_view::npos) {
          groupedExpected.push_back(plate);
        }
      }
      EXPECT_EQ(grouped, groupedExpected) << ruleText << " on " << utf8;
    }
  }
}

}  // namespace
}  // namespace cheyu
