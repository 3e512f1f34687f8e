// A long run with faults injected at a fifth of the queries (a tenth as long under the
// sanitizers): every row ends in exactly one state and the counters agree with the rows. Faults
// that come in a row pause the run, and so does an outage halfway; the run's clock is moved on
// at once, so a pause ends with a retry unless an answer still on its way ends it first.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "query_harness.h"
#include "support/soak.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

TEST(QueryRunUnderFaults, EveryRowEndsInOneStateAndTheCountersAgree) {
  constexpr int kRows = SoakSize(10000, 1000);
  // The stand-in draws its faults and answers from the seed.
  const std::uint32_t seed = TestSeed();
  SCOPED_TRACE("CHEYU_TEST_SEED=" + std::to_string(seed));
  QueryHarness h({"--query-fault-rate", "0.2", "--query-slow-ms", "5", "--query-seed",
                  std::to_string(seed), "--query-occupied-rate", "0.3"});
  const std::vector<std::string> plates = QueryHarness::NumberedPlates(kRows);
  h.AddRows(plates);
  // Every hundredth plate is overdue.
  for (int i = 0; i < kRows; i += 100) h.overdue.Append(Gbk("*" + plates[i] + "*"));

  // Every pause says so in the log, also one that an answer still on its way ended before the
  // loop below saw it. The run's last line may come after this test's end.
  auto pauses = std::make_shared<std::atomic<int>>(0);
  h.context->log = [pauses](const Text& line) {
    if (line.find(Gbk("查询已暂停")) != Text::npos) ++*pauses;
  };
  StartQueryRun(h.context);
  // Whether the drawn faults come in a row long enough to pause depends on how the two workers
  // meet them; halfway the service is down until the run has paused, so every run pauses.
  enum { Before, Down, Back } outage = Before;
  while (!h.controls->WaitFor("finished", 1, std::chrono::milliseconds(20))) {
    if (outage == Before && h.list.OwedCount() <= kRows / 2) {
      HttpRequest(h.base() + "/query/outage", kHttpPost, "query=drop");
      outage = Down;
    } else if (outage == Down && pauses->load() > 0) {
      HttpRequest(h.base() + "/query/outage", kHttpPost, "query=none");
      outage = Back;
    }
    std::lock_guard lock(h.state.mutex);
    if (h.state.current->paused) {
      h.clockSeconds = h.state.current->retryAt;
    }
  }
  EXPECT_EQ(outage, Back);

  const Text date = "2024-03-07";
  int green = 0, red = 0, blue = 0, failed = 0, messages = 0;
  for (std::size_t r = 0; r < kRows; ++r) {
    auto colour = h.PlateColour(r);
    RowStatus status = h.list.Status(r);
    Text note = h.list.CellText(r, 2);
    ASSERT_TRUE(colour) << r;
    if (*colour == kColourAvailable) {
      ++green;
      EXPECT_TRUE(status == RowStatus::Available && note == date) << r;
    } else if (*colour == kColourOccupied) {
      ++red;
      EXPECT_TRUE(status == RowStatus::Occupied && note == date) << r;
    } else if (*colour == kColourOverdue) {
      ++blue;
      EXPECT_TRUE(status == RowStatus::None && note == date && r % 100 == 0) << r;
    } else {
      ASSERT_EQ(*colour, kColourQuerying) << r;
      EXPECT_EQ(status, RowStatus::None) << r;
      EXPECT_NE(note, date) << r;
      (note == Gbk("Err.失败") ? failed : messages)++;
    }
  }
  EXPECT_EQ(blue, kRows / 100);
  EXPECT_GT(failed, 0);
  EXPECT_GT(messages, 0);  // error pages and garbage
  EXPECT_EQ(h.controls->Last("remaining:"), "0");
  EXPECT_EQ(h.controls->Last("available:"), std::to_string(green));
  auto report = h.Report();
  // The rows of a streak are asked again after the pause.
  EXPECT_GE(report["requests"], kRows - blue);
  EXPECT_GT(pauses->load(), 0);
  EXPECT_LE(report["maxConcurrent"], 2);
  EXPECT_EQ(h.state.inFlight, 0);
}

}  // namespace
}  // namespace cheyu::test
