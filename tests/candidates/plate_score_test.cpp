#include "candidates/plate_score.h"

#include <gtest/gtest.h>

#include "text/encoding.h"

namespace cheyu {
namespace {

// Plates × the reasons they must give (UTF-8) and the score they sum to: 40 to start with.
TEST(PlateScore, GivesEachReasonWithItsPoints) {
  struct Case {
    const char* plate;
    const char* myNumbers;
    const char* reasons;
    int score;
  } cases[] = {
      {"京AX4888", "", "豹子888 +30，尾号8 +10，含4 -15", 65},
      {"京AX777Y", "", "豹子777 +20，字母2个 -5", 55},
      {"京A88888", "", "豹子88888 +60，尾号8 +10，无字母 +10", 100},  // held to 100
      {"京A6666B", "", "豹子6666 +45", 85},
      {"京AB1122", "", "AABB1122 +15", 55},
      {"京AB3345", "", "对子33 +5，顺子345 +10，含4 -15", 40},
      {"京A12321", "", "顺子123 +10，顺子321 +10，ABCBA12321 +20，无字母 +10", 90},
      {"京AB1221", "", "对子22 +5，ABBA1221 +15", 60},
      {"京AB1212", "", "ABAB1212 +15", 55},
      {"粤B123123", "", "顺子123 +10，顺子123 +10，ABCABC123123 +25，无字母 +10", 95},
      {"京AB1680", "", "吉数168 +10", 50},
      {"京A51314", "", "吉数1314 +15，含4 -15，含14 -10，无字母 +10", 40},
      {"京AC5209", "", "吉数520 +10，尾号9 +6", 56},
      {"京AK0446", "", "对子44 +5，尾号6 +6，含4 -15，含44 -10", 26},
      {"京AABC40", "", "含4 -15，字母3个 -10", 15},
      {"京AXYZ44", "", "对子44 +5，含4 -15，含44 -10，字母3个 -10", 10},
      {"京AXYZW4", "", "含4 -15，字母4个 -15", 10},
      {"京AXYZWV", "", "字母5个 -20", 20},
      {"京AB0818", "0818", "尾号8 +10，我的数字0818 +20", 70},
      {"京AB3081", "0818，13x", "", 40},  // not where it would have to be
      {"京AC13XX", "0818，13x", "字母3个 -10，我的数字13X +15", 45},  // letters too
      {"A1B308", "", "尾号8 +10", 50},  // without a region: the city letter comes first
      {"", "", "", 40},
  };
  for (const Case& c : cases) {
    const Text plate = Gbk(c.plate);
    const std::vector<Text> mine = ReadMyNumbers(Gbk(c.myNumbers));
    PlateScore score = ScorePlate(plate, mine);
    EXPECT_EQ(GbkToUtf8(ReasonsText(score)), c.reasons) << c.plate;
    EXPECT_EQ(score.score, c.score) << c.plate;
    EXPECT_EQ(ScoreOnly(plate, mine), c.score) << c.plate;
  }
}

}  // namespace
}  // namespace cheyu
