// 常用规律: each preset's rule keeps the plates its name promises, and ticking writes it into the
// box and takes it out again.
#include "candidates/pattern_presets.h"

#include <gtest/gtest.h>

#include "candidates/pattern_rules.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

const PatternPreset& Named(const std::vector<PatternPreset>& presets, const char* name) {
  for (const PatternPreset& p : presets) {
    if (p.name == Gbk(name)) return p;
  }
  static const PatternPreset kNone;
  ADD_FAILURE() << "no preset " << name;
  return kNone;
}

TEST(PatternPresets, KeepWhatTheirNamesSay) {
  const struct {
    const char* preset;
    const char* part;  // after the city letter
    bool kept;
  } cases[] = {
      {"对子", "12388", true},   {"对子", "12389", false},   {"对子", "12838", false},
      {"AABB", "B1122", true},   {"AABB", "B1111", false},   {"ABBA", "B1221", true},
      {"ABBA", "B1212", false},  {"ABAB", "B1212", true},    {"ABAB", "B1221", false},
      {"三连号", "B2888", true}, {"三连号", "B8882", false}, {"顺子", "X345Y", true},
      {"顺子", "X543Y", true},   {"顺子", "X135Y", false},   {"豹子", "X777Y", true},
      {"豹子", "X77Y7", false},  {"尾号8", "A1238", true},   {"尾号8", "A1283", false},
      {"尾号6", "A1236", true},  {"尾号6", "A1238", false},  {"不含4", "A1235", true},
      {"不含4", "A1245", false}, {"生日", "A0818", true},    {"生日", "61231", true},
      {"生日", "A0819", false},  {"生日", "08180", false},
  };
  // 1332 is no month and day, so it gives no rule.
  const std::vector<PatternPreset> presets = PatternPresets(Gbk("0818，1332,1231"));
  ASSERT_EQ(presets.size(), 11u);
  for (const auto& c : cases) {
    Text error;
    std::optional<PatternRules> rules = PatternRules::Parse(Named(presets, c.preset).rule, &error);
    ASSERT_TRUE(rules) << c.preset << " " << GbkToUtf8(error);
    EXPECT_FALSE(rules->Empty()) << c.preset;
    EXPECT_EQ(rules->Matches(Gbk(c.part)), c.kept) << c.preset << " on " << c.part;
  }
  EXPECT_EQ(Named(presets, "生日").rule, Gbk("尾号0818,尾号1231"));
  EXPECT_EQ(Named(PatternPresets(Gbk("1332")), "生日").rule, Text());
}

TEST(PatternPresets, TickingWritesTheRuleIntoTheBox) {
  const std::vector<PatternPreset> presets = PatternPresets(Gbk("0818,1231"));
  const PatternPreset& tail8 = Named(presets, "尾号8");
  const PatternPreset& birthday = Named(presets, "生日");
  const struct {
    const char* box;
    const PatternPreset* preset;
    bool tick;
    const char* after;
  } cases[] = {
      {"", &tail8, true, "尾号8"},
      {"XXAAB，豹子", &tail8, true, "XXAAB,豹子,尾号8"},
      {"尾号8", &tail8, true, "尾号8"},  // already there
      {"豹子, 尾号8 ,XXAAB", &tail8, false, "豹子,XXAAB"},
      {"尾号0818", &birthday, true, "尾号0818,尾号1231"},
      {"尾号0818,尾号1231,顺子", &birthday, false, "顺子"},
  };
  for (const auto& c : cases) {
    const Text after = TickPreset(Gbk(c.box), *c.preset, c.tick);
    EXPECT_EQ(GbkToUtf8(after), c.after) << c.box;
    EXPECT_EQ(PresetTicked(after, *c.preset), c.tick) << c.box;
  }
  EXPECT_FALSE(PresetTicked(Gbk("尾号0818"), birthday));  // only part of its rules
  EXPECT_FALSE(PresetTicked(Gbk(""), Named(PatternPresets(""), "生日")));
}

}  // namespace
}  // namespace cheyu
