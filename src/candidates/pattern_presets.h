#pragma once
// 常用规律: the number rules people pick most, each with the rule it writes into 号码规律, and
// how ticking one changes the box.
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu {

struct PatternPreset {
  Text name;  // "对子", … (GBK)
  Text rule;  // the rules it writes (GBK); empty for 生日 while 我的数字 holds no date
};

// 对子, AABB, ABBA, ABAB, 三连号, 顺子, 豹子, 尾号8, 尾号6, 不含4 and 生日, whose rule is 尾号MMDD
// for every month-and-day of four digits in 我的数字 (`myNumbers`).
std::vector<PatternPreset> PatternPresets(std::string_view myNumbers);

// True when every rule of `preset` is one of the rules in `box` (the text of 号码规律).
bool PresetTicked(std::string_view box, const PatternPreset& preset);
// `box` with the rules of `preset` added at its end (those it does not hold yet) or taken out.
Text TickPreset(std::string_view box, const PatternPreset& preset, bool ticked);

}  // namespace cheyu
