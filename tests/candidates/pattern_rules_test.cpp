#include "candidates/pattern_rules.h"

#include <gtest/gtest.h>

#include "candidates/candidate_generation.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

struct RuleCase {
  const char* rules;  // UTF-8
  const char* part;
  bool matches;
};

class PatternRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(PatternRulesTest, MatchesThePartAfterTheCityLetter) {
  const RuleCase& c = GetParam();
  Text error;
  std::optional<PatternRules> rules = PatternRules::Parse(Gbk(c.rules), &error);
  ASSERT_TRUE(rules) << GbkToUtf8(error);
  const Text part = Gbk(c.part);
  EXPECT_EQ(rules->Matches(part), c.matches) << c.rules << " on " << c.part;
  // The filter's path for parts of single bytes decides the same.
  if (part == c.part) {
    EXPECT_EQ(rules->MatchesSingleBytes(part), c.matches) << c.rules << " on " << c.part;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PatternRulesTest,
    testing::Values(
        RuleCase{"", "12345", true},  // no rule: everything passes
        RuleCase{"XXAAB", "12334", true}, RuleCase{"XXAAB", "12333", false},  // B differs from A
        RuleCase{"XXAAB", "1233Z", false},                                    // B is a digit
        RuleCase{"XABAB", "19898", true}, RuleCase{"XABAB", "18888", false},
        RuleCase{"XABAB", "19899", false}, RuleCase{"XXX88", "Z3188", true},
        RuleCase{"XXX88", "12387", false}, RuleCase{"AABB", "71122", true},  // against the end
        RuleCase{"AABB", "71111", false}, RuleCase{"aabb", "71122", true},
        RuleCase{"XXXXXA", "123456", true},  // new-energy part of six
        RuleCase{"XXXXXA", "12345", false},  // longer than the part
        RuleCase{"XXXG8", "123G8", true}, RuleCase{"XXXG8", "12308", false},
        RuleCase{"XXX\"A\"8", "123A8", true}, RuleCase{"XXX“A”8", "123A8", true},
        RuleCase{"XXX\"A\"8", "12318", false}, RuleCase{"\"X\"", "1234X", true},
        RuleCase{"\"X\"", "12345", false}, RuleCase{"XX“学”", "123学", true},
        RuleCase{"XX“学”", "12学3", false}, RuleCase{"XAA", "12学3", false},
        RuleCase{"XAA", "1学33", true}, RuleCase{"尾号8", "12348", true},
        RuleCase{"尾号8", "12384", false}, RuleCase{"尾号68", "12368", true},
        RuleCase{"顺子", "91234", true}, RuleCase{"顺子", "98761", true},
        RuleCase{"顺子", "12Z34", false}, RuleCase{"顺子", "13579", false},
        RuleCase{"豹子", "12888", true}, RuleCase{"豹子", "88Z88", false},
        RuleCase{"不含4", "12358", true}, RuleCase{"不含4", "12348", false},
        RuleCase{"不含47", "12378", false}, RuleCase{"XXAAB,尾号9", "12339", true},  // second rule
        RuleCase{"XXAAB，尾号9", "12345", false},  // full-width separator
        RuleCase{" XXX88 ， 豹子 ", "12888", true}, RuleCase{" XXX88 ， 豹子 ", "12388", true}));

TEST(PatternRulesTest, RefusesWhatItCannotRead) {
  const struct {
    const char* rules;
    const char* reason;  // a piece of the message
  } refused[] = {
      {"XXAABBC", "有7位"}, {"AAAAAAA", "有7位"}, {"XXX\"A", "引号"},   {"XX\"\"8", "引号"},
      {"尾号", "尾号"},     {"尾号八", "尾号"},   {"对子", "无法识别"}, {"XX-88", "无法识别"},
  };
  for (const auto& r : refused) {
    Text error;
    EXPECT_FALSE(PatternRules::Parse(Gbk(r.rules), &error)) << r.rules;
    EXPECT_NE(GbkToUtf8(error).find(r.reason), std::string::npos) << GbkToUtf8(error);
    EXPECT_NE(GbkToUtf8(error).find(r.rules), std::string::npos) << GbkToUtf8(error);
  }
  // Among readable rules, the message names the one that is not.
  Text error;
  EXPECT_FALSE(PatternRules::Parse(Gbk("尾号8，XXAABBC"), &error));
  EXPECT_EQ(GbkToUtf8(error), "号码规律“XXAABBC”有7位，号牌字母后只有5位（新能源6位）");
}

// The rule looks at the characters after the region prefix and the city letter.
TEST(PatternRulesTest, FilterAppliesRulesAfterTheDigitGroups) {
  SegmentList segments;
  segments.Append("A1B300 ~ A1B399", "d");
  segments.Append("AD12300 ~ AD12399", "d");  // new energy
  segments.TickAll();
  QueryList queries;
  struct : FilterPort {
    void SetFilterRunning(bool) override {}
    void ShowQueryList() override {}
    void ShowMessage(const Text&, const Text&, MessageIcon) override {}
  } controls;
  std::vector<Text> log;
  FilterInputs inputs{"8", "", Gbk("北京-京A"), Gbk("XXAAB，XXXXAA")};
  inputs.log = [&log](const Text& line) { log.push_back(line); };
  FilterWorker(inputs, segments, queries, controls);
  std::vector<Text> plates;
  for (std::size_t i = 0; i < queries.Size(); ++i) plates.push_back(queries.Plate(i));
  // "1B3xy" (five characters): XXAAB wants x = 3 and y another digit, 8 by the digit group;
  // XXXXAA is longer than five and never matches. "D123xy" (six): XXAAB on its last five gives
  // D12338, XXXXAA wants x = y, 8 by the digit group: D12388.
  EXPECT_EQ(plates, (std::vector<Text>{Gbk("京A1B338"), Gbk("京AD12338"), Gbk("京AD12388")}));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(GbkToUtf8(log[0]), "筛选完毕，新增3个待查号牌");
}

TEST(PatternRulesTest, ClickRefusesUnreadableRulesAndFiltersNothing) {
  SegmentList segments;
  QueryList queries;
  struct : FilterPort {
    std::vector<std::string> calls;
    void SetFilterRunning(bool running) override { calls.push_back(running ? "on" : "off"); }
    void ShowQueryList() override { calls.push_back("tab"); }
    void ShowMessage(const Text& text, const Text&, MessageIcon) override {
      calls.push_back(GbkToUtf8(text));
    }
  } controls;
  bool started = false;
  OnFilterClicked({"", "", "", "XXAABBC"}, segments, queries, controls,
                  [&](std::function<void()>) { started = true; });
  EXPECT_FALSE(started);
  ASSERT_EQ(controls.calls.size(), 1u);
  EXPECT_NE(controls.calls[0].find("XXAABBC"), std::string::npos);
}

}  // namespace
}  // namespace cheyu
