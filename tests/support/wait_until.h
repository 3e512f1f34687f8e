#pragma once
// Waiting in tests: poll a condition until it holds or a limit passes, never a fixed sleep.
#include <chrono>
#include <thread>

namespace cheyu::test {

// Calls `done` every `step` until it returns true or `limit` has passed; returns its last
// answer, so `ASSERT_TRUE(WaitUntil(...))` fails only when the limit was reached.
template <class Done>
bool WaitUntil(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(20),
               std::chrono::milliseconds step = std::chrono::milliseconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(step);
  }
  return true;
}

}  // namespace cheyu::test
