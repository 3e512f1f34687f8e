#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "candidates/candidate_generation.h"
#include "candidates/pattern_rules.h"
#include "text/encoding.h"
#include "text/gbk_text.h"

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
  std::vector<std::string> parts = {
      "1B3??", "D123??", "12?B?", "?BCDE", "ABCDE", "88?8?", "345??", "98?6?", "?8?", "A3?", "1?",
      "G?8?A3", "?1234", "12?4?5", "AD1??", "?9?",
      // Longer than a plate, and with two-byte characters: a
      // digit after a byte 0x81 or more is part of its character.
      "2345678901234??Z", "23456789012345678??", Gbk("学23456789012??4Z"), Gbk("学2??"),
      "12?4\x81\x33", "\x81\x33??", "?\x81\x34?5", "1245\x81?", "\x81?\x33?", "12\r\n??"};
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

// Random parts of up to 20 characters (digits, letters, two-byte characters, a lead byte before
// a digit, CR LF) under random pairs of rules: the lookup decides as the matcher. The seed is
// printed; CHEYU_SEED=<seed> repeats a run.
TEST(DigitPairVerdictsTest, RandomPartsDecideAsTheMatcher) {
  std::uint64_t seed = std::random_device{}();
  if (const char* given = std::getenv("CHEYU_SEED")) seed = std::stoull(given);
  std::cout << "seed " << seed << "\n";
  SCOPED_TRACE("CHEYU_SEED=" + std::to_string(seed));
  std::mt19937_64 random(seed);
  auto below = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::string characters[] = {"0",       "1",    "2",    "3",        "4",       "5", "6",
                                    "7",       "8",    "9",    "A",        "B",       "X", "Z",
                                    Gbk("学"), "\x81", "\r\n", "\x81\x33", "\xA3\xB8"};
  const std::size_t ruleCount = std::size(kRules);
  for (int round = 0; round < 2000; ++round) {
    std::string part;
    std::vector<std::size_t> digitAt;  // offsets of the digits that are characters of their own
    const std::size_t length = 1 + below(20);
    for (std::size_t i = 0; i < length; ++i) {
      const std::string& ch = characters[below(std::size(characters))];
      if (ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9') digitAt.push_back(part.size());
      part += ch;
    }
    // A lone lead byte takes the next byte into its character: drop the digits it takes.
    std::erase_if(digitAt, [&part](std::size_t at) {
      std::size_t pos = 0;
      while (pos < at) pos += CharLength(part, pos);
      return pos != at;
    });
    const std::size_t none = std::string::npos;
    std::size_t highAt = digitAt.size() >= 2 ? digitAt[digitAt.size() - 2] : none;
    std::size_t lowAt = digitAt.empty() ? none : digitAt.back();
    if (below(4) == 0) highAt = none;
    const std::string ruleText =
        std::string(kRules[below(ruleCount)]) + "，" + kRules[below(ruleCount)];
    std::optional<PatternRules> rules = PatternRules::Parse(Gbk(ruleText), nullptr);
    ASSERT_TRUE(rules) << ruleText;
    const PatternRules::DigitPairVerdicts verdicts = rules->VerdictsOnDigits(part, highAt, lowAt);
    for (unsigned high = 0; high < 10; ++high) {
      for (unsigned low = 0; low < 10; ++low) {
        std::string filled = part;
        if (highAt != none) filled[highAt] = static_cast<char>('0' + high);
        if (lowAt != none) filled[lowAt] = static_cast<char>('0' + low);
        ASSERT_EQ(verdicts.Passes(high, low), rules->Matches(filled))
            << ruleText << " on " << testing::PrintToString(filled);
      }
    }
  }
}

// Segments whose values pass a hundred, of one digit, of none, with a digit as the city letter,
// new-energy and with a Chinese character: the filter keeps exactly the values the rules match.
TEST(DigitPairVerdictsTest, ExpansionKeepsWhatTheRulesMatch) {
  const std::string segments[] = {"A1B350 ~",
                                  "AD12399 ~",
                                  "ABCDE1 ~",
                                  "ABCDEF ~",
                                  "123456 ~",
                                  "AB1234 ~",
                                  "A9B999 ~",
                                  Gbk("A12学3 ~"),
                                  "AD0000 ~",
                                  "A00B0 ~",
                                  Gbk("A学234567890123456Z ~"),
                                  "A234567890123456789Z ~",
                                  "A1245\x81\x33 ~",
                                  "A12\x81\x33"
                                  "45 ~"};
  for (const char* ruleText : kRules) {
    std::optional<PatternRules> rules = PatternRules::Parse(Gbk(ruleText), nullptr);
    ASSERT_TRUE(rules);
    for (const Text& segment : segments) {
      std::vector<Text> all, kept, expected;
      ExpandSegment(segment, Gbk("京"), {}, {}, all);
      for (const Text& plate : all) {
        // After the province character and the city letter.
        if (rules->Matches(std::string_view(plate).substr(3))) expected.push_back(plate);
      }
      ExpandSegment(segment, Gbk("京"), {}, {}, *rules, kept);
      EXPECT_EQ(kept, expected) << ruleText << " on " << segment;
      // With digit groups too: the groups still come first and drop their values.
      std::vector<Text> grouped, groupedExpected;
      ExpandSegment(segment, Gbk("京"), {"5"}, {"7"}, *rules, grouped);
      for (const Text& plate : expected) {
        std::string_view rest = std::string_view(plate).substr(2);
        if (rest.find('5') != std::string_view::npos && rest.find('7') == std::string_view::npos) {
          groupedExpected.push_back(plate);
        }
      }
      EXPECT_EQ(grouped, groupedExpected) << ruleText << " on " << segment;
    }
  }
}

}  // namespace
}  // namespace cheyu
