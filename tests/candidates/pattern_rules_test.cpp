#include "candidates/pattern_rules.h"

#include <gtest/gtest.h>

#include "candidates/candidate_generation.h"
#include "support/recording_ports.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

struct RuleCase {
  const char* rules;  // UTF-8
  std::string part;   // GBK
  bool matches;
};

void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.rules << " on " << testing::PrintToString(c.part);
}

class PatternRulesTest : public testing::TestWithParam<RuleCase> {};

TEST_P(PatternRulesTest, MatchesThePartAfterTheCityLetter) {
  const RuleCase& c = GetParam();
  Text error;
  std::optional<PatternRules> rules = PatternRules::Parse(Gbk(c.rules), &error);
  ASSERT_TRUE(rules) << GbkToUtf8(error);
  EXPECT_EQ(rules->Matches(c.part), c.matches) << c.rules << " on " << c.part;
  // The filter's lookup, with no varying digit, is the verdict on the part itself.
  EXPECT_EQ(rules->VerdictsOnDigits(c.part, std::string::npos, std::string::npos).Passes(0, 0),
            c.matches)
      << c.rules << " on " << c.part;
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
        RuleCase{"\"X\"", "12345", false}, RuleCase{"XX“学”", Gbk("123学"), true},
        RuleCase{"XX“学”", Gbk("12学3"), false}, RuleCase{"XAA", Gbk("12学3"), false},
        RuleCase{"XAA", Gbk("1学33"), true}, RuleCase{"尾号8", "12348", true},
        RuleCase{"尾号8", "12384", false}, RuleCase{"尾号68", "12368", true},
        RuleCase{"顺子", "91234", true}, RuleCase{"顺子", "98761", true},
        RuleCase{"顺子", "12Z34", false}, RuleCase{"顺子", "13579", false},
        RuleCase{"豹子", "12888", true}, RuleCase{"豹子", "88Z88", false},
        RuleCase{"不含4", "12358", true}, RuleCase{"不含4", "12348", false},
        RuleCase{"不含47", "12378", false}, RuleCase{"XXAAB,尾号9", "12339", true},  // second rule
        RuleCase{"XXAAB，尾号9", "12345", false},  // full-width separator
        RuleCase{" XXX88 ， 豹子 ", "12888", true}, RuleCase{" XXX88 ， 豹子 ", "12388", true},
        // However long the part, the rule looks at its last characters.
        RuleCase{"XXA", Gbk("学234567890123456Z"), false},
        RuleCase{"XXA", Gbk("学2345678901234567"), true},
        RuleCase{"XXA", "234567890123456789Z", false},
        RuleCase{"XXX9\"Z\"", "2345678901234569Z", true},
        RuleCase{"顺子", Gbk("学1357913579135791234"), true},
        // A byte 0x81 or more starts a character of two bytes: the digit after it is no digit.
        RuleCase{"尾号3", "1245\x81\x33", false}, RuleCase{"不含3", "1245\x81\x33", true},
        RuleCase{"XXA", "1245\x81\x33", false}, RuleCase{"顺子", "\x81\x33\x34\x35", false},
        RuleCase{"顺子", "\x81\x33\x34\x35\x36", true},
        RuleCase{"豹子", "1\x81\x33\x33\x33", false}, RuleCase{"尾号3", "1245\x81", false},
        RuleCase{"XA", "12\r\n", false}));

// Typed forms read as the plain ones: full-width digits and letters, "、" "；" ";" as separators,
// spaces and separators at the end.
TEST(PatternRulesTest, TypedFormsReadAsThePlainOnes) {
  const struct {
    const char* typed;
    const char* plain;
  } cases[] = {
      {"ＸＸＡＡＢ", "XXAAB"},
      {"ｘｘａａｂ", "XXAAB"},
      {"尾号８", "尾号8"},
      {"尾号　８", "尾号8"},
      {"不含４７", "不含47"},
      {"XXAAB、尾号9", "XXAAB,尾号9"},
      {"XXAAB；尾号9", "XXAAB,尾号9"},
      {"XXAAB;尾号9", "XXAAB,尾号9"},
      {"XXAAB, ", "XXAAB"},
      {"XXAAB，　", "XXAAB"},
      {"  XXX88 、、豹子 ", "XXX88,豹子"},
      {"ＸＸＸ“Ａ”８", "XXX\"A\"8"},
      {"ＸＡＢＡＢ，顺子；不含４", "XABAB,顺子,不含4"},
  };
  const std::string parts[] = {"12334", "12339",  "19898", "12888", "123A8", "12345", "12356",
                               "71122", "AD1234", "12347", "Z3188", "98761", "12378", "13579"};
  for (const auto& c : cases) {
    Text error;
    std::optional<PatternRules> typed = PatternRules::Parse(Gbk(c.typed), &error);
    ASSERT_TRUE(typed) << c.typed << ": " << GbkToUtf8(error);
    std::optional<PatternRules> plain = PatternRules::Parse(Gbk(c.plain), nullptr);
    ASSERT_TRUE(plain) << c.plain;
    EXPECT_FALSE(typed->Empty()) << c.typed;
    for (const std::string& part : parts) {
      EXPECT_EQ(typed->Matches(part), plain->Matches(part)) << c.typed << " on " << part;
    }
  }
}

// What cannot be read is named: the rule as typed, and where one character is the cause, that
// character and its place in the rule.
TEST(PatternRulesTest, RefusesWhatItCannotRead) {
  const struct {
    const char* rules;
    const char* message;
  } refused[] = {
      {"XXAABBC", "号码规律“XXAABBC”有7位，号牌字母后只有5位（新能源6位）"},
      {"AAAAAAA", "号码规律“AAAAAAA”有7位，号牌字母后只有5位（新能源6位）"},
      {"尾号1234567", "号码规律“尾号1234567”有7位，号牌字母后只有5位（新能源6位）"},
      {"XXX\"A", "号码规律“XXX\"A”的第4个字符“\"”无法识别：引号里应恰好是一个字符，如\"A\""},
      {"XX\"\"8", "号码规律“XX\"\"8”的第3个字符“\"”无法识别：引号里应恰好是一个字符，如\"A\""},
      {"“A”X-",
       "号码规律““A”X-”的第5个字符“-”无法识别：只能用A-F、X、数字、字母、尾号N、"
       "顺子、豹子、不含N"},
      {"尾号", "号码规律“尾号”无法识别：尾号、不含后面应是数字"},
      {"尾号八", "号码规律“尾号八”的第3个字符“八”无法识别：尾号、不含后面应是数字"},
      {"不含 4a", "号码规律“不含 4a”的第5个字符“a”无法识别：尾号、不含后面应是数字"},
      {"对子",
       "号码规律“对子”的第1个字符“对”无法识别：只能用A-F、X、数字、字母、尾号N、顺子、"
       "豹子、不含N"},
      {"XX-88",
       "号码规律“XX-88”的第3个字符“-”无法识别：只能用A-F、X、数字、字母、尾号N、顺子、"
       "豹子、不含N"},
      {"ＸＸ－８８",
       "号码规律“ＸＸ－８８”的第3个字符“－”无法识别：只能用A-F、X、数字、字母、"
       "尾号N、顺子、豹子、不含N"},
      // Among readable rules, the message names the one that is not.
      {"尾号8，XXAABBC", "号码规律“XXAABBC”有7位，号牌字母后只有5位（新能源6位）"},
  };
  for (const auto& r : refused) {
    Text error;
    EXPECT_FALSE(PatternRules::Parse(Gbk(r.rules), &error)) << r.rules;
    EXPECT_EQ(GbkToUtf8(error), r.message);
  }
}

// The rule looks at the characters after the region prefix and the city letter.
TEST(PatternRulesTest, FilterAppliesRulesAfterTheDigitGroups) {
  SegmentList segments;
  segments.Append("A1B300 ~ A1B399", "d");
  segments.Append("AD12300 ~ AD12399", "d");  // new energy
  segments.TickAll();
  QueryList queries;
  test::RecordingFilterPort controls;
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

// 包含, 不包含 and 号码规律 that cannot be read are refused in one box, and nothing is filtered;
// what can be read starts the filter.
TEST(PatternRulesTest, ClickRefusesUnreadableInputAndFiltersNothing) {
  const struct {
    const char *include, *exclude, *rules;
    const char* message;  // empty: the filter starts
  } cases[] = {
      {"", "", "XXAABBC", "号码规律“XXAABBC”有7位，号牌字母后只有5位（新能源6位）"},
      {"8a", "", "", "包含“8a”的第2个字符“a”无法识别：包含与不包含只能填数字，用逗号分隔"},
      {"８ａ", "", "", "包含“８ａ”的第2个字符“ａ”无法识别：包含与不包含只能填数字，用逗号分隔"},
      {"八", "", "", "包含“八”的第1个字符“八”无法识别：包含与不包含只能填数字，用逗号分隔"},
      {"8", "4,3 7", "", "不包含“3 7”的第2个字符“ ”无法识别：包含与不包含只能填数字，用逗号分隔"},
      {"8", "4", "对子",
       "号码规律“对子”的第1个字符“对”无法识别：只能用A-F、X、数字、字母、尾号N、"
       "顺子、豹子、不含N"},
      {"8,68,69", "4,37", "", ""},
      {"８，６８、", "４；３７, ", "ＸＸＡＡＢ；尾号８　", ""},
      {"8,,68", ",4", "", ""},
  };
  for (const auto& c : cases) {
    SegmentList segments;
    QueryList queries;
    test::RecordingFilterPort controls;
    bool started = false;
    OnFilterClicked({Gbk(c.include), Gbk(c.exclude), "", Gbk(c.rules)}, segments, queries, controls,
                    [&](std::function<void()>) { started = true; });
    const bool refused = *c.message != '\0';
    EXPECT_EQ(started, !refused) << c.include << " / " << c.exclude << " / " << c.rules;
    // A refusal is its box alone; a start only marks the filter running.
    EXPECT_EQ(controls.messages,
              refused ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    ASSERT_EQ(controls.calls.size(), 1u);
    if (!refused) {
      EXPECT_EQ(controls.calls[0], "running");
    }
  }
}

}  // namespace
}  // namespace cheyu
