// An outage of the token or the query service says so in the log, once per run and cause, and
// every run ends with a line of its counts; the rows keep their texts.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "query/query_counts.h"
#include "query/query_harness.h"

namespace cheyu {
namespace {

using test::QueryHarness;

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
  bool Ended() const {
    for (const auto& l : Lines()) {
      if (l.rfind("本次查询：", 0) == 0) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

TEST(QueryOutage, EachCauseIsSaidOncePerRun) {
  std::string down;
  {
    test::StandinProcess gone({"--role", "token"});
    down = gone.base();
  }  // nothing listens there any more
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string tokenBase;  // empty: the harness's token service
    std::string secret;
    std::vector<std::string> lines;
    const char* rowText;  // column 2 of every row; null: not checked
  } cases[] = {
      {"token service down",
       {},
       down,
       test::kSecret,
       {"令牌服务无法连接，查询无法取得令牌", "本次查询：可用0，占用0，逾期0，失败4，全部查完"},
       "Token错误"},
      {"token service refuses",
       {},
       "",
       "wrong",
       {"令牌服务返回HTTP错误403，查询无法取得令牌",
        "本次查询：可用0，占用0，逾期0，失败4，全部查完"},
       "Token错误"},
      {"query service drops",
       {"--query-fault-rate", "1", "--query-faults", "drop"},
       "",
       test::kSecret,
       {"查询服务无法连接，号码未能查询", "本次查询：可用0，占用0，逾期0，失败4，全部查完"},
       "Err.失败"},
      {"query service fails",
       {"--query-fault-rate", "1", "--query-faults", "500"},
       "",
       test::kSecret,
       {"查询服务返回HTTP错误500，号码未能查询", "本次查询：可用0，占用0，逾期0，失败4，全部查完"},
       nullptr},
      {"no outage",
       {"--query-occupied", "京A00001"},
       "",
       test::kSecret,
       {"本次查询：可用3，占用1，逾期0，失败0，全部查完"},
       nullptr},
  };
  for (const auto& c : cases) {
    QueryHarness harness(c.options, c.secret);
    if (!c.tokenBase.empty()) {
      harness.context->credentials = std::make_shared<TokenEndpointCredentials>(
          c.tokenBase + "/token", test::kAccount, c.secret);
    }
    RecordingLog log;
    harness.context->log = log.Sink();
    harness.AddRows(QueryHarness::NumberedPlates(4));
    StartQueryRun(harness.context);
    ASSERT_TRUE(QueryHarness::WaitUntil([&] { return log.Ended(); })) << c.what;
    EXPECT_EQ(log.Lines(), c.lines) << c.what;
    for (const auto& line : log.Lines()) {
      EXPECT_EQ(line.find(test::kSecret), std::string::npos) << line;
      EXPECT_EQ(line.find("/token"), std::string::npos) << line;
    }
    if (c.rowText) {
      for (std::size_t r = 0; r < harness.list.Size(); ++r) {
        EXPECT_EQ(GbkToUtf8(harness.list.Row(r)->note), c.rowText) << c.what << " " << r;
      }
    }
  }
}

// A run stopped before its last row says how many rows were never asked; overdue rows are
// counted as such.
TEST(QueryOutage, TheClosingLineCountsAStoppedRun) {
  QueryHarness harness({"--query-hold"});
  RecordingLog log;
  harness.context->log = log.Sink();
  harness.overdue.Append(Gbk("京A00000"));
  harness.AddRows(QueryHarness::NumberedPlates(6));
  StartQueryRun(harness.context);
  // Row 0 is overdue; rows 1 and 2 are then held at the service.
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return harness.Report()["held"] == 2; }));
  StopQueryRun(*harness.context);
  harness.Release();
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return log.Ended(); }));
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  QueryRunCounts counts;
  {
    std::lock_guard lock(harness.state.mutex);
    counts = CountsOf(*harness.state.current, harness.list.Size());
  }
  EXPECT_EQ(counts.overdue, 1);
  EXPECT_EQ(counts.available + counts.occupied, 2);
  EXPECT_TRUE(counts.stoppedEarly);
  EXPECT_EQ(counts.unqueried, 3);
  EXPECT_EQ(lines[0], GbkToUtf8(QueryRunSummary(counts)));
  EXPECT_NE(lines[0].find("，逾期1，失败0，提前停止（未查询3）"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace cheyu
