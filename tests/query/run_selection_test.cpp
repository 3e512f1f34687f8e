// 查询未得结果的号码 and 继续查询: runs over some rows of the list, under the rules of the query
// run, that leave every other row's colour and result as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "query/run_selection.h"
#include "query_harness.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

// The rows whose plates the service received, in arrival order.
std::vector<std::size_t> RowsReceived(const nlohmann::json& report,
                                      const std::vector<std::string>& plates) {
  std::vector<std::size_t> rows;
  for (const auto& item : report["bodies"]) {
    const std::string body = item;
    const std::string encoded = body.substr(5, body.find('&') - 5);
    for (std::size_t r = 0; r < plates.size(); ++r) {
      if (UrlEncode(Gbk(plates[r]), true, true) == encoded) rows.push_back(r);
    }
  }
  return rows;
}

std::vector<std::string> Written(const RecordingQueryPort& c, const std::string& prefix) {
  std::vector<std::string> values;
  for (const auto& e : c.Events()) {
    if (e.rfind(prefix, 0) == 0) values.push_back(e.substr(prefix.size()));
  }
  return values;
}

class RunSelectionTest : public ::testing::Test {
 protected:
  QueryHarness h{{"--query-hold"}};
  const std::vector<std::string> plates = QueryHarness::NumberedPlates(8);

  void SetUp() override { h.AddRows(plates); }

  int Held() const { return h.Report()["held"]; }
  bool WaitHeld(int n) {
    return QueryHarness::WaitUntil([&] { return Held() == n; });
  }
  void Answer(std::size_t row, RowStatus status, Colour colour, const char* note = nullptr) {
    h.list.SetStatus(row, status);
    h.list.SetCellColour(row, 1, kColourBlack, colour);
    if (note) h.list.SetNote(row, Gbk(note));
  }
};

// Which rows count as without a definite answer.
TEST_F(RunSelectionTest, UnansweredRowsAreNoneAndNotBlue) {
  Answer(0, RowStatus::Available, kColourAvailable);
  Answer(1, RowStatus::Occupied, kColourOccupied);
  Answer(2, RowStatus::None, kColourOverdue);
  Answer(3, RowStatus::None, kColourQuerying, "Err.失败");
  Answer(5, RowStatus::Available, kColourAvailable);
  h.list.SetNote(6, Gbk("Token错误"));
  EXPECT_EQ(UnansweredRows(h.list), (std::vector<std::uint32_t>{3, 4, 6, 7}));
}

TEST_F(RunSelectionTest, RequeryAsksOnlyTheUnansweredRowsTwoAtATime) {
  Answer(0, RowStatus::Available, kColourAvailable);
  Answer(1, RowStatus::Occupied, kColourOccupied);
  Answer(2, RowStatus::None, kColourOverdue);
  Answer(3, RowStatus::None, kColourQuerying, "Err.失败");
  Answer(5, RowStatus::Available, kColourAvailable);
  StartQueryRun(h.context, RunKind::Unanswered);
  ASSERT_TRUE(WaitHeld(2));
  auto first = RowsReceived(h.Report(), plates);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<std::size_t>{3, 4}));
  // Row by row: every released query lets exactly one more in.
  for (std::size_t received = 3; received <= 4; ++received) {
    h.Release(1);
    ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.Report()["requests"] == received; }));
    ASSERT_TRUE(WaitHeld(2));
  }
  h.Release();
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  auto rows = RowsReceived(h.Report(), plates);
  std::sort(rows.begin(), rows.begin() + 2);
  EXPECT_EQ(rows, (std::vector<std::size_t>{3, 4, 6, 7}));
  EXPECT_LE(h.Report()["maxConcurrent"], 2);
  EXPECT_EQ(Written(*h.controls, "remaining:"),
            (std::vector<std::string>{"4", "3", "2", "1", "0"}));
  // The rows with an answer keep it.
  EXPECT_EQ(h.PlateColour(0), kColourAvailable);
  EXPECT_EQ(h.PlateColour(1), kColourOccupied);
  EXPECT_EQ(h.PlateColour(2), kColourOverdue);
  EXPECT_EQ(h.PlateColour(5), kColourAvailable);
  EXPECT_EQ(h.list.Status(1), RowStatus::Occupied);
  EXPECT_EQ(h.list.Status(5), RowStatus::Available);
  for (std::size_t r : {3u, 4u, 6u, 7u}) {
    EXPECT_NE(h.list.Status(r), RowStatus::None) << r;
    EXPECT_NE(h.list.AnsweredAt(r), 0u) << r;
  }
}

TEST_F(RunSelectionTest, ResumeStartsAtTheFirstRowTheStoppedRunHadNotStarted) {
  std::vector<std::optional<std::size_t>> points;
  h.state.resumePointChanged = [&](std::optional<std::size_t> row) { points.push_back(row); };
  StartQueryRun(h.context);
  ASSERT_TRUE(WaitHeld(2));
  h.Release(1);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.Report()["requests"] == 3; }));
  ASSERT_TRUE(WaitHeld(2));
  StopQueryRun(*h.context);
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  // Kept for a restart: cleared when the run started, row 3 once it was stopped.
  EXPECT_EQ(points, (std::vector<std::optional<std::size_t>>{std::nullopt, 3}));
  h.Release(2);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.controls->Last("remaining:") == "5"; }));
  const auto coloured = [&](std::size_t r) { return h.PlateColour(r).has_value(); };
  for (std::size_t r = 0; r < 3; ++r) EXPECT_TRUE(coloured(r)) << r;
  std::vector<Colour> before;
  for (std::size_t r = 0; r < 3; ++r) before.push_back(*h.PlateColour(r));

  StartQueryRun(h.context, RunKind::Resume);
  ASSERT_TRUE(WaitHeld(2));
  auto next = RowsReceived(h.Report(), plates);
  std::sort(next.begin() + 3, next.end());
  EXPECT_EQ(std::vector<std::size_t>(next.begin() + 3, next.end()),
            (std::vector<std::size_t>{3, 4}));
  for (std::size_t r = 0; r < 3; ++r) EXPECT_EQ(h.PlateColour(r), before[r]) << r;
  h.Release();
  ASSERT_TRUE(h.controls->WaitFor("finished", 2));
  EXPECT_EQ(h.Report()["requests"], 8);
  EXPECT_LE(h.Report()["maxConcurrent"], 2);
  EXPECT_EQ(h.controls->Last("remaining:"), "0");
  for (std::size_t r = 0; r < plates.size(); ++r) EXPECT_TRUE(coloured(r)) << r;
}

// After a restart the stopped run is gone; its first unstarted row came back from the store.
TEST_F(RunSelectionTest, ResumeAfterARestartGoesOnFromTheStoredRow) {
  h.Release();
  Answer(0, RowStatus::Available, kColourAvailable);
  Answer(1, RowStatus::None, kColourQuerying, "Err.失败");
  Answer(4, RowStatus::Occupied, kColourOccupied);
  h.state.resumeFrom = 3;
  StartQueryRun(h.context, RunKind::Resume);
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  auto rows = RowsReceived(h.Report(), plates);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::size_t>{3, 5, 6, 7}));
  EXPECT_EQ(h.list.Status(4), RowStatus::Occupied);
  EXPECT_EQ(h.PlateColour(1), kColourQuerying);
  EXPECT_FALSE(h.state.resumeFrom);
}

TEST_F(RunSelectionTest, ResumeAfterAFinishedRunHasNothingToDo) {
  h.Release();
  StartQueryRun(h.context);
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  StartQueryRun(h.context, RunKind::Resume);
  ASSERT_TRUE(h.controls->WaitFor("finished", 2));
  EXPECT_EQ(h.Report()["requests"], 8);
  EXPECT_EQ(h.controls->Last("remaining:"), "0");
}

}  // namespace
}  // namespace cheyu::test
