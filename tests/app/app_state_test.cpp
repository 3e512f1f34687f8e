#include "app/state/app_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "app/fixed_clock.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using namespace std::chrono_literals;

Settings NoEnvironment() {
  return ReadSettings([](const char*) -> const char* { return nullptr; });
}

TEST(AppStateWorkers, EndedWorkersAreDroppedAndLiveOnesStoppedAtTheEnd) {
  test::FixedClock clock{test::kMarch7};
  test::FixedLocale locale{true};
  std::atomic<int> ran = 0;
  std::atomic<bool> stopSeen = false;
  {
    AppState state(NoEnvironment(), clock, locale);
    for (int i = 0; i < 200; ++i) state.StartWorker([&] { ++ran; });
    auto until = std::chrono::steady_clock::now() + 5s;
    while (ran < 200 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    // One long worker that ends only when the state asks it to.
    state.StartWorker([&](std::stop_token stop) {
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      stopSeen = true;
    });
    EXPECT_EQ(state.WorkerCount(), 1u);
  }
  EXPECT_EQ(ran, 200);
  EXPECT_TRUE(stopSeen);
}

}  // namespace
}  // namespace cheyu

namespace cheyu {
namespace {

// The starred plates, their notes and 我的数字 come back with the next start, and the scores
// behind the 靓号分 order follow 我的数字.
TEST(AppStateChoice, StarsNotesAndMyNumbersComeBack) {
  test::FixedClock clock{test::kMarch7};
  test::FixedLocale locale{true};
  test::TempDir dir("cheyu-choice");
  {
    AppState state(NoEnvironment(), clock, locale);
    state.OpenSession(dir.utf8());
    state.queries().Append(std::vector<Text>{Gbk("京AB0818")}, "2024-03-07",
                           RowNumbering::OneBased);
    state.shortlist().Star(Gbk("京AB0818"));
    state.shortlist().SetNote(Gbk("京AB0818"), Gbk("生日"));
    state.SetMyNumbers("0818");
  }
  AppState state(NoEnvironment(), clock, locale);
  state.OpenSession(dir.utf8());
  EXPECT_EQ(state.shortlist().Entries(),
            (std::vector<ShortlistEntry>{{Gbk("京AB0818"), Gbk("生日")}}));
  EXPECT_EQ(state.MyNumbers(), "0818");
  state.rowScores().WaitUntilScored();
  ASSERT_EQ(state.rowScores().Published()->size(), 1u);
  EXPECT_EQ((*state.rowScores().Published())[0], 70);  // 尾号8 and 我的数字0818
}

}  // namespace
}  // namespace cheyu
