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

// 继续查询 at once after 停止查询: the two rows still at the service keep their late answers and
// are not asked again; the rows never started are asked, each once.
TEST_F(RunSelectionTest, ResumeRightAfterAStopKeepsTheLateAnswers) {
  StartQueryRun(h.context);
  ASSERT_TRUE(WaitHeld(2));
  h.Release(1);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.Report()["requests"] == 3; }));
  ASSERT_TRUE(WaitHeld(2));
  StopQueryRun(*h.context);
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  StartQueryRun(h.context, RunKind::Resume);
  h.Release();
  ASSERT_TRUE(h.controls->WaitFor("finished", 2));
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.list.OwedCount() == 0; }));
  auto rows = RowsReceived(h.Report(), plates);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_LE(h.Report()["maxConcurrent"], 2);
  for (std::size_t r = 0; r < plates.size(); ++r) {
    EXPECT_NE(h.list.Status(r), RowStatus::None) << r;
    EXPECT_NE(h.PlateColour(r), kColourQuerying) << r;
  }
  EXPECT_EQ(h.controls->Last("remaining:"), "0");
}

// After a restart the rows still carry what the run owed: a row grey at the end comes back
// without colour and is asked with the other owed rows, in list order; nothing else is asked.
TEST_F(RunSelectionTest, ResumeAfterARestartAsksTheOwedRowsInListOrder) {
  h.Release();
  std::vector<QueryRowRecord> records = h.list.Records(0, plates.size());
  auto owe = [&](std::size_t r, std::optional<Colour> colour) {
    records[r].row.owed = true;
    if (colour) records[r].plateColour = CellColour{kColourBlack, *colour};
  };
  records[0].row.status = RowStatus::Available;
  records[0].plateColour = CellColour{kColourBlack, kColourAvailable};
  owe(1, kColourQuerying);
  records[2].row.note = Gbk("Err.失败");
  records[2].plateColour = CellColour{kColourBlack, kColourQuerying};
  owe(3, std::nullopt);
  owe(6, std::nullopt);
  h.list.Restore(records);
  EXPECT_FALSE(h.PlateColour(1));
  EXPECT_EQ(h.list.OwedCount(), 3u);
  StartQueryRun(h.context, RunKind::Resume);
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  auto rows = RowsReceived(h.Report(), plates);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::size_t>{1, 3, 6}));
  EXPECT_EQ(h.PlateColour(2), kColourQuerying);
  EXPECT_EQ(h.list.OwedCount(), 0u);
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
