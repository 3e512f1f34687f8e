// Closing the program ends requests in flight at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "net/echo_standin.h"
#include "net/http_request.h"
#include "support/wait_until.h"

namespace cheyu {
namespace {

using namespace std::chrono_literals;

TEST(HttpAbort, EndsRequestsInFlightAndLaterOnesUntilResumed) {
  test::EchoStandin echo;
  Bytes slow = "unset";
  auto started = std::chrono::steady_clock::now();
  std::atomic<bool> ended = false;
  std::thread t([&] {
    slow = HttpRequest(echo.Plain("/slow?delay=30000"));
    ended = true;
  });
  // An abort ends only the requests already in flight, so it is repeated until this one is.
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        AbortHttpRequests();
        return ended.load();
      },
      10s, 50ms));
  t.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  EXPECT_EQ(slow, "");
  // One that starts while the program is still closing ends at once too: it would hold the
  // exit for the whole stall limit otherwise.
  started = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpRequest(echo.Plain("/slow?delay=30000")), "");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
  // Once resumed, a request goes out as usual.
  ResumeHttpRequests();
  EXPECT_NE(HttpRequest(echo.Plain("/after")).find("GET /after HTTP/1.1"), std::string::npos);
}

}  // namespace
}  // namespace cheyu
