// Closing the window during a query run: the process-wide state asks its workers to stop and
// joins them. The dispatcher starts no further row, so the exit waits at most for the queries
// already started, never for the rest of the run.
#include <gtest/gtest.h>

#include <memory>

#include "app/fixed_clock.h"
#include "app/state/app_state.h"
#include "query_harness.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;

TEST(QueryRunAtExit, EndsAfterTheQueriesInFlight) {
  constexpr int kRows = 60;
  constexpr auto kDelay = 1000ms;  // the whole run would take 30 s
  QueryHarness h({"--query-delay-ms", std::to_string(kDelay.count())});
  h.AddRows(QueryHarness::NumberedPlates(kRows));
  FixedClock clock(kMarch7);
  FixedLocale locale(true);
  auto app = std::make_unique<AppState>(Settings{}, clock, locale);
  h.context->startThread = [&app](std::function<void(std::stop_token)> routine) {
    app->StartWorker(std::move(routine));
  };

  StartQueryRun(h.context);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.Report()["inFlight"] == 2; }));
  const int asked = h.Report()["requests"];

  const auto start = std::chrono::steady_clock::now();
  app.reset();
  const auto took = std::chrono::steady_clock::now() - start;

  // At most about one answer delay (the state also ends the requests in flight); far below the
  // rest of the run.
  EXPECT_LT(took, 5 * kDelay);
  // A worker whose answer came just before the stop may have taken one more row; no other row
  // was started.
  EXPECT_LE(h.Report()["requests"], asked + 2);
  int started = 0;
  for (std::size_t r = 0; r < kRows; ++r) {
    started += h.list.CellColourAt(r, 1) || h.list.CellText(r, 2) != "2024-03-07";
  }
  EXPECT_LE(started, asked + 2);
  EXPECT_EQ(h.controls->Last("remaining:"), std::to_string(kRows - started));
  EXPECT_EQ(h.state.inFlight, 0);
  EXPECT_EQ(h.controls->Count("finished"), 1);
}

}  // namespace
}  // namespace cheyu::test
