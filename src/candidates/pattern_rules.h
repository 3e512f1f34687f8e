#pragma once
// 号码规律: rules on the characters of a candidate after its region prefix (the city letter and
// the five, or on a new-energy plate six, characters that follow it). A candidate passes when it
// matches at least one rule; no rule at all lets every candidate through.
//
// Rules are separated by "," or "，". A rule is written in one of these forms:
//   - positions, matched against the end of the part: A…F a digit (equal letters equal digits,
//     different letters different digits), X any character, a digit or another letter itself,
//     a character in double quotes ("A" or “A”) itself, so that A…F and X can be written;
//   - "尾号N…": the part ends in the digits N…;
//   - "顺子": at least three consecutive rising or falling digits in a row;
//   - "豹子": at least three equal digits in a row;
//   - "不含N…": none of the digits N… occurs.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu {

class PatternRules {
 public:
  // The longest part a rule can be matched against (a new-energy plate).
  static constexpr std::size_t kLongestPart = 6;

  // The rules of `text` (GBK); an error text (GBK) names the first rule that cannot be read:
  // an unknown short form, an open quote, or more positions than a plate has.
  static std::optional<PatternRules> Parse(std::string_view text, Text* error);

  bool Empty() const { return rules_.empty(); }
  // True when `part` (GBK) matches at least one rule, or when there is none.
  bool Matches(std::string_view part) const;
  // The same for a part of single-byte characters only (what a segment of letters and digits
  // gives): no cutting into characters.
  bool MatchesSingleBytes(std::string_view part) const;

  // The verdicts on the parts that differ only in their two last varying digits: what a segment
  // gives for its hundred values while the higher digits stay. One lookup per candidate.
  class DigitPairVerdicts {
   public:
    // True when the part with digit `high` and digit `low` in the two positions passes.
    bool Passes(unsigned high, unsigned low) const { return (rows_[high] >> low & 1u) != 0; }

   private:
    friend class PatternRules;
    std::uint16_t rows_[10] = {};  // row: the high digit; bit: the low digit
  };
  // `part` (single bytes) with its fixed characters; `highAt` and `lowAt` the offsets of the two
  // varying digits in it, or npos for one that is not in the part (its digit then changes
  // nothing). The digits written at those offsets are ignored.
  DigitPairVerdicts VerdictsOnDigits(std::string_view part, std::size_t highAt,
                                     std::size_t lowAt) const;

 private:
  enum class Kind : std::uint8_t { Positions, EndsWith, Run, Same, Without };
  // One position of a Positions rule: a literal byte, any character, or digit variable 0..5.
  struct Position {
    enum class What : std::uint8_t { Literal, Any, Digit } what;
    Text value;  // the literal, or the variable's number as one byte
  };
  struct Rule {
    Kind kind;
    std::vector<Position> positions;  // Positions
    Text digits;                      // EndsWith, Without
    // Positions on single bytes: per position 0 any, 1 literal, 2 digit variable; the literal
    // byte or the variable; a literal of two bytes can never match there.
    std::uint8_t what[kLongestPart] = {};
    char value[kLongestPart] = {};
    bool singleByteMatchable = true;
    std::uint16_t digitMask = 0;  // Without: bit d for digit d
  };

  static bool MatchPositions(const Rule& rule, std::string_view part);
  static bool MatchSingleBytes(const Rule& rule, std::string_view part);
  static bool Matches(std::string_view part, const Rule& rule);
  static void AddPositions(const Rule& rule, std::string_view part, std::size_t highAt,
                           std::size_t lowAt, DigitPairVerdicts& verdicts);
  static void AddEndsWith(const Rule& rule, std::string_view part, std::size_t highAt,
                          std::size_t lowAt, DigitPairVerdicts& verdicts);
  static void AddWithout(const Rule& rule, std::string_view part, std::size_t highAt,
                         std::size_t lowAt, DigitPairVerdicts& verdicts);
  static void AddRuns(const Rule& rule, std::string_view part, std::size_t highAt,
                      std::size_t lowAt, DigitPairVerdicts& verdicts);

  std::vector<Rule> rules_;
};

}  // namespace cheyu
