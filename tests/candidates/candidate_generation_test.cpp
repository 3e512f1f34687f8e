/*
 * Checks how ticked number segments become rows of the query list. The digits of a segment's start
 * are read as one number, up to a hundred values are counted from it, and each value is put back
 * between the letters if it passes the include and exclude groups. The tests take this path in
 * parts (splitting the groups, expanding one segment, finding the region prefix) and then whole
 * through FilterWorker, which appends the rows and reports to a port. The last test adds the click
 * that starts the worker on a thread.
 */
#include "candidates/candidate_generation.h"

#include <gtest/gtest.h>

#include <thread>

#include "support/recording_ports.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using Texts = std::vector<Text>;

// Starts from an empty vector because ExpandSegment hands its plates back through the last
// argument. With the default prefix the plates are the bare segment texts, so the expected values
// need no province character.
Texts Expand(std::string_view segment, std::string_view include, std::string_view exclude,
             std::string_view prefix = "") {
  Texts plates;
  ExpandSegment(segment, prefix, SplitDigitGroups(include), SplitDigitGroups(exclude), plates);
  return plates;
}

TEST(CandidateGenerationTest, IncludedAndExcludedDigitsLeaveSeventeenRowsOfTheSegment) {
  SegmentList segments;
  segments.Append("A1B300 ~ A1B399", "2020-05-01");
  segments.SetChecked(0, true);
  QueryList queries;
  test::RecordingFilterPort controls;
  FilterWorker({"8,68,69", "4,37", Gbk("北京-京A")}, segments, queries, controls);

  // Nineteen values from 1300 to 1399 hold an 8, and 1369 comes in through the group 69 alone,
  // which makes 20. The excluded 4 drops 1348 and 1384, and 37 drops 1378, leaving 17.
  const std::vector<int> values = {1308, 1318, 1328, 1338, 1358, 1368, 1369, 1380, 1381,
                                   1382, 1383, 1385, 1386, 1387, 1388, 1389, 1398};
  ASSERT_EQ(queries.Size(), values.size());
  for (std::size_t r = 0; r < values.size(); ++r) {
    SCOPED_TRACE(r);
    std::string digits = std::to_string(values[r]);
    EXPECT_EQ(queries.CellText(r, 0), std::to_string(r + 1));
    // The first digit goes before the B and the other three after it: 1308 becomes 京A1B308.
    EXPECT_EQ(queries.Plate(r), Gbk("京A") + digits[0] + "B" + digits.substr(1));
    EXPECT_EQ(queries.CellText(r, 2), "2020-05-01");
    EXPECT_FALSE(queries.Checked(r));
    EXPECT_EQ(queries.Status(r), RowStatus::None);
    EXPECT_FALSE(queries.CellColourAt(r, 1));
  }
  EXPECT_EQ(queries.Plate(0), Gbk("京A1B308"));
  EXPECT_EQ(queries.Plate(16), Gbk("京A1B398"));
  EXPECT_EQ(controls.calls,
            (std::vector<std::string>{"over", "query list",
                                      "message 筛选完毕！ 温馨提示： information"}));
}

// 1300 … 1399 without a "4" (19 values) or a "37" (10 more).
constexpr std::size_t kPassingTheExclude = 100 - 19 - 10;

struct ExpandCase {
  // Becomes part of the test's name, so gtest needs it to be unique within its suite and made of
  // letters and digits.
  const char* name;
  std::string segment;
  std::string include;
  std::string exclude;
  std::size_t count;  // rows produced
  std::string first;  // first plate, when any
  std::string last;   // last plate, when any
};

class ExpandSegmentTest : public testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandSegmentTest, ProducesThePlates) {
  const ExpandCase& c = GetParam();
  Texts plates = Expand(c.segment, c.include, c.exclude);
  // Stops the test on a wrong count, since front() and back() below must not be called on an empty
  // vector.
  ASSERT_EQ(plates.size(), c.count);
  if (c.count) {
    EXPECT_EQ(plates.front(), c.first);
    EXPECT_EQ(plates.back(), c.last);
  }
}

// The value keeps the width of its digit positions. A000B0 counts from 0000 to 0099, so its last
// plate is A009B9; A9B950 starts at 9950 and ends after 50 values, because 10000 needs a fifth
// digit. The start must have six characters, not six bytes: AB, CR LF and 12 fill six bytes but
// make five characters, so that segment gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Templates, ExpandSegmentTest,
    testing::Values(ExpandCase{"SixCharacters", "A12300 ~ A12399", "", "", 100, "A12300", "A12399"},
                    ExpandCase{"FiveCharactersSkipped", "A1230 ~ A1239", "", "", 0, "", ""},
                    ExpandCase{"NoSpaceBeforeTildeSkipped", "A12300~A12399", "", "", 0, "", ""},
                    ExpandCase{"OnlyTheStartCounts", "A12300 ~ ", "", "", 100, "A12300", "A12399"},
                    ExpandCase{"AllZero", "A000B0 ~ A099B9", "", "", 100, "A000B0", "A009B9"},
                    ExpandCase{"ValuesPastTheWidthSkipped", "A9B950 ~ A9B999", "", "", 50, "A9B950",
                               "A9B999"},
                    // Fewer than three digit positions: padded to their own count, so no repeats.
                    ExpandCase{"TwoDigits", "ABCD95 ~ ABCD99", "", "", 5, "ABCD95", "ABCD99"},
                    ExpandCase{"NoDigitsOnce", "ABCDEF ~ ABCDEF", "", "", 1, "ABCDEF", "ABCDEF"},
                    ExpandCase{"NoDigitsWithIncludeNone", "ABCDEF ~ ABCDEF", "8", "", 0, "", ""},
                    // Two-byte characters and CR LF count as one character each.
                    ExpandCase{"GbkCharactersCounted",
                               "\xBE\xA9"
                               "A1234 ~",
                               "", "", 100,
                               "\xBE\xA9"
                               "A1234",
                               "\xBE\xA9"
                               "A1333"},
                    ExpandCase{"CrLfIsOneCharacter", "AB\r\n12 ~", "", "", 0, "", ""},
                    ExpandCase{"FullWidthDigitsAreNoDigitPositions",
                               "\xA3\xB1"
                               "A1234 ~",
                               "", "", 100,
                               "\xA3\xB1"
                               "A1234",
                               "\xA3\xB1"
                               "A1333"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A value passes when one include group occurs in its digits and no exclude group does. An empty
// piece occurs in every value, so among the includes it lets all through and among the excludes it
// rejects all. In ExcludeWins the count runs from 1348 to 1447: the 4 removes everything from 1400
// on, and 13 values with an 8 remain, from 1358 to 1398. A8A8A8 matches 888 because the letters
// between the digits are left out.
INSTANTIATE_TEST_SUITE_P(
    DigitGroups, ExpandSegmentTest,
    testing::Values(
        ExpandCase{"TrailingCommaIgnored", "A1B300 ~", "8,68,", "4,37", 16, "A1B308", "A1B398"},
        ExpandCase{"EmptyIncludePieceLetsAllThrough", "A1B300 ~", "8,,68", "4,37",
                   kPassingTheExclude, "A1B300", "A1B399"},
        ExpandCase{"EmptyExcludePieceRejectsAll", "A1B300 ~", "8", "4,,37", 0, "", ""},
        ExpandCase{"SpacedPieceNeverMatches", "A1B300 ~", "8, 68", "", 19, "A1B308", "A1B398"},
        ExpandCase{"EmptyIncludeLetsAllThrough", "A1B300 ~", "", "4,37", kPassingTheExclude,
                   "A1B300", "A1B399"},
        ExpandCase{"EmptyExcludeRejectsNothing", "A1B300 ~", "8", "", 19, "A1B308", "A1B398"},
        ExpandCase{"ExcludeWins", "A1B348 ~", "8", "4", 0 + 13, "A1B358", "A1B398"},
        ExpandCase{"LettersIgnored", "A8A8A8 ~", "888", "", 1, "A8A8A8", "A8A8A8"},
        // Typed as an input method types: a piece that only spaces make is no piece, full-width
        // digits are digits, "、" "；" ";" separate.
        ExpandCase{"TrailingSpaceAfterInclude", "A1B300 ~", "8, ", "", 19, "A1B308", "A1B398"},
        ExpandCase{"TrailingSpaceAfterExclude", "A1B300 ~", "", "4, ", 81, "A1B300", "A1B399"},
        ExpandCase{"FullWidthSpaceAfterExclude", "A1B300 ~", "", Gbk("4，　"), 81, "A1B300",
                   "A1B399"},
        ExpandCase{"FullWidthDigits", "A1B300 ~", Gbk("８，６８"), Gbk("４，３７"), 16, "A1B308",
                   "A1B398"},
        ExpandCase{"OtherSeparators", "A1B300 ~", Gbk("8；68;69"), Gbk("4、37"), 17, "A1B308",
                   "A1B398"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

struct SplitCase {
  std::string text;
  Texts pieces;
};

class SplitDigitGroupsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitDigitGroupsTest, CutsAtCommas) {
  EXPECT_EQ(SplitDigitGroups(GetParam().text), GetParam().pieces);
}

// An empty piece after the last separator is dropped, while earlier empty ones stay: "," gives one
// empty piece and ",," gives two. A piece of spaces only is dropped wherever it stands, so " ,8"
// gives just 8 where ",8" gives an empty piece and 8.
INSTANTIATE_TEST_SUITE_P(
    Lists, SplitDigitGroupsTest,
    testing::Values(SplitCase{"8,68,69", {"8", "68", "69"}}, SplitCase{"8,68,", {"8", "68"}},
                    SplitCase{"8,,68", {"8", "", "68"}}, SplitCase{",8", {"", "8"}},
                    SplitCase{",", {""}}, SplitCase{"8, 68", {"8", "68"}}, SplitCase{"", {}},
                    SplitCase{Gbk("8，68，"), {"8", "68"}},
                    SplitCase{Gbk(" 8 ，　68 , 69"), {"8", "68", "69"}}, SplitCase{"4, ", {"4"}},
                    SplitCase{Gbk("4，　"), {"4"}}, SplitCase{" ,8", {"8"}},
                    SplitCase{",,", {"", ""}},
                    SplitCase{Gbk("８、６８；６９;7"), {"8", "68", "69", "7"}}));

// The city letter is left out because the segment text brings its own: 京 before A1B300 makes
// 京A1B300. Without a dash there is no prefix.
TEST(RegionPrefixTest, ProvinceCharacterAfterLastDash) {
  EXPECT_EQ(RegionPrefix(Gbk("北京-京A")), Gbk("京"));
  EXPECT_EQ(RegionPrefix(Gbk("a-b-苏E")), Gbk("苏"));
  EXPECT_EQ(RegionPrefix(Gbk("北京")), "");
  EXPECT_EQ(RegionPrefix(""), "");
}

// The existing row and two ticked segments of 100 values each make 201 rows, so index 101 is the
// first plate of the third segment. Row numbers go on from the existing row instead of starting
// again at 1.
TEST(FilterWorkerTest, OnlyTickedRowsInListOrderAfterExistingRows) {
  SegmentList segments;
  segments.Append("A1B300 ~ A1B399", "d1");
  segments.Append("C2D400 ~ C2D499", "d2");
  segments.Append("E3F500 ~ E3F599", "d3");
  segments.SetChecked(0, true);
  segments.SetChecked(2, true);
  QueryList queries;
  queries.Append(Texts{"old"}, "x", RowNumbering::OneBased);
  test::RecordingFilterPort controls;
  FilterWorker({"", "", ""}, segments, queries, controls);  // no region chosen
  ASSERT_EQ(queries.Size(), 201u);
  EXPECT_EQ(queries.CellText(1, 0), "2");
  EXPECT_EQ(queries.Plate(1), "A1B300");
  EXPECT_EQ(queries.CellText(101, 2), "d3");
  EXPECT_EQ(queries.Plate(101), "E3F500");
  EXPECT_EQ(queries.CellText(200, 0), "201");
}

// With no work to do, the worker must still make the same three calls in the same order as a full
// run.
TEST(FilterWorkerTest, NothingTickedStillFinishes) {
  SegmentList segments;
  segments.Append("A1B300 ~ A1B399", "d1");
  QueryList queries;
  test::RecordingFilterPort controls;
  FilterWorker({"8", "", Gbk("北京-京A")}, segments, queries, controls);
  EXPECT_EQ(queries.Size(), 0u);
  EXPECT_EQ(controls.calls,
            (std::vector<std::string>{"over", "query list",
                                      "message 筛选完毕！ 温馨提示： information"}));
}

TEST(FilterWorkerTest, ClickDisablesThenRunsOnTheStartedThread) {
  SegmentList segments;
  segments.Append("A1B300 ~ A1B399", "d1");
  segments.TickAll();
  QueryList queries;
  test::RecordingFilterPort controls;
  // Declared after the lists and the port, so it is destroyed, and thereby joined, before the
  // objects that the work uses.
  std::jthread worker;
  OnFilterClicked({"8,68,69", "4,37", Gbk("北京-京A")}, segments, queries, controls,
                  [&](std::function<void()> work) { worker = std::jthread(std::move(work)); });
  // The worker writes to queries and controls, so both may be read only once it has ended.
  worker.join();
  EXPECT_EQ(queries.Size(), 17u);
  EXPECT_EQ(controls.calls.front(), "running");
  // The click's own "running" comes first, then the worker's three calls.
  EXPECT_EQ(controls.calls.size(), 4u);
}

}  // namespace
}  // namespace cheyu
