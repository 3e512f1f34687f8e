// An outage of the token or the query service pauses the run instead of failing the rest of the
// list: the rows of the streak and every row not yet asked stay owed, the run retries by itself
// at growing intervals (on the run's clock, moved on by the test), 继续查询 retries at once,
// 停止查询 ends the wait; a row that fails alone keeps its text.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lists/result_kind.h"
#include "query/query_harness.h"
#include "query/run_outage.h"

namespace cheyu {
namespace {

using test::QueryHarness;
using namespace std::chrono_literals;

class RecordingLog {
 public:
  std::function<void(const Text&)> Sink() {
    return [this](const Text& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(GbkToUtf8(line));
    };
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int Count(const std::string& part) const {
    int n = 0;
    for (const auto& l : Lines()) n += l.find(part) != std::string::npos;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

void SetOutage(const QueryHarness& h, const std::string& form) {
  HttpRequest(h.base() + "/query/outage", kHttpPost, form);
}

bool Paused(QueryHarness& h) {
  std::lock_guard lock(h.state.mutex);
  return h.state.current && h.state.current->paused;
}

std::string Counts(const QueryList& list) {
  return GbkToUtf8(ResultCountsText(CountResults(list)));
}

TEST(QueryOutage, AStreakPausesTheRunWhichRetriesUntilTheServiceIsBack) {
  const struct {
    const char* outage;
    const char* reason;  // the log's words for the service and cause
  } cases[] = {
      {"query=drop", "查询服务无法连接"},
      {"query=500", "查询服务返回HTTP错误500"},
      {"token=refuse", "令牌服务返回HTTP错误403"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outage);
    QueryHarness h({"--query-occupied", "京A00001"});
    RecordingLog log;
    h.context->log = log.Sink();
    h.AddRows(QueryHarness::NumberedPlates(8));
    SetOutage(h, c.outage);
    StartQueryRun(h.context);
    ASSERT_TRUE(QueryHarness::WaitUntil([&] { return Paused(h); }));
    ASSERT_TRUE(QueryHarness::WaitUntil([&] { return log.Count("查询已暂停") == 1; }));
    EXPECT_EQ(log.Lines().back(), std::string(c.reason) +
                                      "，查询已暂停：已查完0个，8个等待；10秒后自动重试（继续查询："
                                      "立即重试，停止查询：不再等待）");
    // Nothing is asked while the run waits (once a row that was on its way has come back), and
    // no row shows a failure: all are still owed.
    ASSERT_TRUE(QueryHarness::WaitUntil([&] {
      std::lock_guard lock(h.state.mutex);
      return h.state.inFlight == 0;
    }));
    const int asked = h.Report()["tokensIssued"].get<int>() + h.Report()["requests"].get<int>();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(h.Report()["tokensIssued"].get<int>() + h.Report()["requests"].get<int>(), asked);
    EXPECT_EQ(Counts(h.list), "可用：0  占用：0  逾期：0  未得结果：0  未查询：8");
    EXPECT_EQ(h.list.OwedCount(), 8u);
    for (std::size_t r = 0; r < 8; ++r) {
      EXPECT_EQ(GbkToUtf8(h.list.Row(r)->note), "2024-03-07") << r;
      EXPECT_FALSE(h.PlateColour(r)) << r;
    }
    EXPECT_EQ(h.controls->Count("finished"), 0);

    // The first retry finds the service still out: one row is tried, the next wait is longer.
    h.clockSeconds = h.clockSeconds + RetryInterval(0);
    ASSERT_TRUE(QueryHarness::WaitUntil([&] { return log.Count("查询已暂停") == 2; }));
    EXPECT_NE(log.Lines().back().find("30秒后自动重试"), std::string::npos) << log.Lines().back();
    EXPECT_EQ(h.list.OwedCount(), 8u);

    // Back: the next retry asks every row, the streak's rows too, and the run ends.
    SetOutage(h, "query=none&token=none");
    h.clockSeconds = h.clockSeconds + RetryInterval(1);
    ASSERT_TRUE(h.controls->WaitFor("finished"));
    ASSERT_TRUE(QueryHarness::WaitUntil([&] { return log.Count("本次查询结束") == 1; }));
    EXPECT_EQ(log.Count(std::string(c.reason) + "，现已恢复，查询继续"), 1);
    EXPECT_EQ(Counts(h.list), "可用：7  占用：1  逾期：0  未得结果：0  未查询：0");
    EXPECT_EQ(log.Lines().back(),
              "本次查询结束：可用：7  占用：1  逾期：0  未得结果：0  未查询：0，全部查完");
    EXPECT_LE(h.Report()["maxConcurrent"], 2);
    for (const auto& line : log.Lines()) {
      EXPECT_EQ(line.find(test::kSecret), std::string::npos) << line;
      EXPECT_EQ(line.find("/token"), std::string::npos) << line;
    }
  }
}

// The service answers the row after the failure: that failure was the row's alone.
TEST(QueryOutage, ALoneFailureKeepsItsOwnText) {
  QueryHarness h({"--query-hold", "--query-occupied-rate", "0"});
  RecordingLog log;
  h.context->log = log.Sink();
  h.AddRows(QueryHarness::NumberedPlates(4));
  StartQueryRun(h.context);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.Report()["held"] == 2; }));
  SetOutage(h, "query=drop");
  h.Release(1);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.Report()["requests"] == 3; }));
  SetOutage(h, "query=none");
  h.Release();
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return log.Count("本次查询结束") == 1; }));
  EXPECT_EQ(log.Count("查询已暂停"), 0);
  int failed = 0;
  for (std::size_t r = 0; r < 4; ++r) {
    if (h.list.Status(r) != RowStatus::None) continue;
    ++failed;
    EXPECT_EQ(GbkToUtf8(h.list.Row(r)->note), "Err.失败") << r;
    EXPECT_EQ(h.PlateColour(r), kColourQuerying) << r;
  }
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(log.Lines().back(),
            "本次查询结束：可用：3  占用：0  逾期：0  未得结果：1  未查询：0，全部查完");
}

TEST(QueryOutage, ResumeRetriesAtOnceAndStopEndsTheWait) {
  QueryHarness h;
  RecordingLog log;
  h.context->log = log.Sink();
  h.AddRows(QueryHarness::NumberedPlates(6));
  SetOutage(h, "query=500");
  StartQueryRun(h.context);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return log.Count("查询已暂停") == 1; }));
  ASSERT_TRUE(QueryHarness::WaitUntil([&] {
    std::lock_guard lock(h.state.mutex);
    return h.state.inFlight == 0;
  }));
  // The streak's three rows, and a fourth that was on its way when the third failed.
  const int asked = h.Report()["requests"];
  EXPECT_GE(asked, 3);
  EXPECT_LE(asked, 4);
  StartQueryRun(h.context, RunKind::Resume);  // without moving the clock
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return log.Count("查询已暂停") == 2; }));
  EXPECT_EQ(h.Report()["requests"], asked + 1);
  StopQueryRun(*h.context);
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return log.Count("本次查询结束") == 1; }));
  EXPECT_EQ(log.Lines().back(),
            "本次查询结束：可用：0  占用：0  逾期：0  未得结果：0  未查询：6，6个未查询，"
            "可点继续查询接着查");
  EXPECT_EQ(h.controls->Last("remaining:"), "6");
}

}  // namespace
}  // namespace cheyu
