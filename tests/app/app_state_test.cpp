#include "app/state/app_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "app/fixed_clock.h"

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
