#pragma once
// 号码规律: rules on the characters of a candidate after its region prefix (the city letter and
// the five, or on a new-energy plate six, characters that follow it). A candidate passes when it
// matches at least one rule; no rule at all lets every candidate through.
//
// Rules are separated as typed pieces are (typed_pieces.h): ",", "，", "、", "；" or ";";
// full-width digits and letters count as ASCII. A rule is written in one of these forms:
//   - positions, matched against the last characters of the part: A…F a digit (equal letters
//     equal digits, different letters different digits), X any character, a digit or another
//     letter itself, a character in double quotes ("A" or “A”) itself, so that A…F and X can be
//     written;
//   - "尾号N…": the part ends in the digits N…;
//   - "顺子": at least three consecutive rising or falling digits in a row;
//   - "豹子": at least three equal digits in a row;
//   - "不含N…": none of the digits N… occurs.
// The part is cut into characters as a segment template is (a byte 0x81 or more that is not the
// last starts a two-byte character), however long it is: a digit is a character of its own.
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

  // The rules of `text` (GBK); an error text (GBK) names the first rule that cannot be read and,
  // where one character is the cause, that character and its place in the rule.
  static std::optional<PatternRules> Parse(std::string_view text, Text* error);

  bool Empty() const { return rules_.empty(); }
  // True when `part` (GBK) matches at least one rule, or when there is none.
  bool Matches(std::string_view part) const;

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
  // The verdicts of Matches on `part` with its fixed characters; `highAt` and `lowAt` the byte
  // offsets of the two varying digits in it, or npos for one that is not in the part (its digit
  // then changes nothing). The digits written at those offsets are ignored.
  DigitPairVerdicts VerdictsOnDigits(std::string_view part, std::size_t highAt,
                                     std::size_t lowAt) const;

 private:
  enum class Kind : std::uint8_t { Positions, Run, Same, Without };
  // One position of a Positions rule.
  struct Position {
    enum class What : std::uint8_t { Any, Literal, Digit } what = What::Any;
    std::uint8_t letter = 0;  // Digit: the variable, 0 for A … 5 for F
    std::uint8_t size = 0;    // Literal: the bytes of its character, 1 or 2
    char literal[2] = {};
    std::string_view Literal() const { return {literal, size}; }
  };
  // 尾号N… is kept as the positions N… of literal digits.
  struct Rule {
    Kind kind = Kind::Positions;
    std::uint8_t length = 0;  // Positions: how many
    Position positions[kLongestPart];
    std::uint16_t digits = 0;  // Without: bit d for digit d
  };

  // One rule: `rule` as read, `typed` as the user wrote it (for the message).
  static std::optional<Rule> ParseRule(std::string_view typed, std::string_view rule, Text* error);
  static std::optional<Rule> ParseDigitsAfter(std::string_view typed, std::string_view rule,
                                              std::size_t headCharacters, bool endsWith,
                                              Text* error);
  static std::optional<Rule> ParsePositions(std::string_view typed, std::string_view rule,
                                            Text* error);

  static bool Matches(const Rule& rule, std::string_view part);
  static void AddPositions(const Rule& rule, std::string_view part, std::size_t highAt,
                           std::size_t lowAt, DigitPairVerdicts& verdicts);
  static void AddWithout(const Rule& rule, std::string_view part, std::size_t highAt,
                         std::size_t lowAt, DigitPairVerdicts& verdicts);
  static void AddRuns(const Rule& rule, std::string_view part, std::size_t highAt,
                      std::size_t lowAt, DigitPairVerdicts& verdicts);
  DigitPairVerdicts VerdictsByMatching(std::string_view part, std::size_t highAt,
                                       std::size_t lowAt) const;

  std::vector<Rule> rules_;
};

}  // namespace cheyu
