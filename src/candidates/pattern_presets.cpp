#include "candidates/pattern_presets.h"

#include <algorithm>

#include "candidates/candidate_generation.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// A month and a day written MMDD.
bool IsMonthDay(std::string_view digits) {
  if (digits.size() != 4 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int month = (digits[0] - '0') * 10 + (digits[1] - '0');
  const int day = (digits[2] - '0') * 10 + (digits[3] - '0');
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

Text Join(const std::vector<Text>& rules) {
  Text text;
  for (const Text& rule : rules) {
    if (!text.empty()) text += ',';
    text += rule;
  }
  return text;
}

}  // namespace

std::vector<PatternPreset> PatternPresets(std::string_view myNumbers) {
  std::vector<Text> birthdays;
  for (const Text& number : SplitDigitGroups(myNumbers)) {
    if (IsMonthDay(number)) birthdays.push_back("尾号"_gbk + number);
  }
  return {
      {"对子"_gbk, "AA"},
      {"AABB", "AABB"},
      {"ABBA", "ABBA"},
      {"ABAB", "ABAB"},
      {"三连号"_gbk, "AAA"},
      {"顺子"_gbk, "顺子"_gbk},
      {"豹子"_gbk, "豹子"_gbk},
      {"尾号8"_gbk, "尾号8"_gbk},
      {"尾号6"_gbk, "尾号6"_gbk},
      {"不含4"_gbk, "不含4"_gbk},
      {"生日"_gbk, Join(birthdays)},
  };
}

bool PresetTicked(std::string_view box, const PatternPreset& preset) {
  const std::vector<Text> rules = SplitDigitGroups(preset.rule), inBox = SplitDigitGroups(box);
  return !rules.empty() && std::all_of(rules.begin(), rules.end(), [&](const Text& rule) {
    return std::find(inBox.begin(), inBox.end(), rule) != inBox.end();
  });
}

Text TickPreset(std::string_view box, const PatternPreset& preset, bool ticked) {
  const std::vector<Text> rules = SplitDigitGroups(preset.rule);
  std::vector<Text> kept;
  for (Text& rule : SplitDigitGroups(box)) {
    if (rule.empty()) continue;
    const bool ofPreset = std::find(rules.begin(), rules.end(), rule) != rules.end();
    if (!ofPreset || ticked) kept.push_back(std::move(rule));
  }
  if (ticked) {
    for (const Text& rule : rules) {
      if (std::find(kept.begin(), kept.end(), rule) == kept.end()) kept.push_back(rule);
    }
  }
  return Join(kept);
}

}  // namespace cheyu
