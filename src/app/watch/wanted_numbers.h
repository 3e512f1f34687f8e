#pragma once
// Which new overdue numbers the user wants: those that pass 包含, 不包含 and 号码规律 as the
// filter would let their digits through.
#include <optional>
#include <vector>

#include "candidates/pattern_rules.h"
#include "text/text.h"

namespace cheyu {

class WantedNumbers {
 public:
  // The texts of 编辑框1, 编辑框2 and 编辑框_号码规律; nothing when one cannot be read (the
  // filter refuses it too).
  static std::optional<WantedNumbers> Read(const Text& include, const Text& exclude,
                                           const Text& pattern);

  // Nothing when `plate` (province, letter, then its part) is not wanted; otherwise why it is:
  // "符合规律XXAAB" for the first rule it matches, "包含8" for the first wanted group, or empty
  // when nothing narrows the choice.
  std::optional<Text> WhyWanted(const Text& plate) const;

 private:
  std::vector<Text> include_;
  std::vector<Text> exclude_;
  // One entry per rule of 号码规律: the rule as typed and the rule alone.
  std::vector<std::pair<Text, PatternRules>> rules_;
};

}  // namespace cheyu
