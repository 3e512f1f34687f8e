#pragma once
// 靓号分: how good a plate looks to the people who pick one, 0 to 100, with the reasons. Read
// from the characters after the city letter (the part the number rules read too). Every weight
// is in kScoreWeights; the README shows the same table.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu {

struct ScoreWeights {
  int base = 40;         // every plate starts here; the sum is held to 0…100
  int same3 = 20;        // 豹子: three equal digits in a row
  int sameEach = 15;     // each further equal digit of that run
  int sameLucky = 10;    // the run is of 6, 8 or 9 (666, 888, 999)
  int doublePair = 15;   // AABB: two pairs in a row
  int pair = 5;          // 对子: two equal digits (AAB), each not in a 豹子 or AABB
  int run3 = 10;         // 顺子: three rising or falling digits in a row
  int runEach = 10;      // each further digit of that run
  int mirror5 = 20;      // ABCBA
  int mirror4 = 15;      // ABBA
  int repeat6 = 25;      // ABCABC
  int repeat4 = 15;      // ABAB
  int word = 10;         // 168, 518, 520
  int word1314 = 15;     // 1314
  int tail8 = 10;        // 尾号8
  int tail69 = 6;        // 尾号6, 尾号9
  int four = -15;        // 含4: a 4 anywhere
  int fourWord = -10;    // 含14, 含44, each
  int noLetter = 10;     // 无字母: digits only
  int extraLetter = -5;  // each letter after the first
  int myDigit = 5;       // 我的数字: each of its characters where it appears
};
inline constexpr ScoreWeights kScoreWeights{};

inline constexpr int kLowestScore = 0;
inline constexpr int kHighestScore = 100;

// One reason: its label ("豹子", "尾号8", …, GBK), the characters it read and its points.
struct ScoreReason {
  std::string_view label;
  std::string_view digits;  // into the scored plate; empty where the label says it all
  int points = 0;
};

struct PlateScore {
  int score = 0;
  std::vector<ScoreReason> reasons;  // by kind in the order of the weight table
};

// 我的数字: a birthday (MMDD), a phone tail or anything else, cut as the digit groups are;
// letters in upper case.
std::vector<Text> ReadMyNumbers(std::string_view text);

// The characters after the city letter: the plate without its first character when that is a
// two-byte province character, then without the city letter.
std::string_view PlatePart(std::string_view plate);

// The score of `plate` (GBK) with its reasons; they stay valid while `plate` and `myNumbers` do.
PlateScore ScorePlate(std::string_view plate, const std::vector<Text>& myNumbers);
// The score alone, without building the reasons (a million rows at once).
int ScoreOnly(std::string_view plate, const std::vector<Text>& myNumbers);

// "豹子888 +30，尾号8 +10，含4 -15" (GBK); empty without a reason. GBK holds no "−": the
// minus is the ASCII one, as the plus is.
Text ReasonsText(const PlateScore& score);

}  // namespace cheyu
