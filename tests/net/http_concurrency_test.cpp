// Many threads at once, half with their own cookie texts and half on the process-wide store.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "net/echo_standin.h"
#include "net/http_request.h"

namespace cheyu {
namespace {

using test::EchoParam;
using test::ParseEcho;

std::vector<std::string> CookieLines(const std::string& echoed) {
  std::vector<std::string> lines;
  for (auto& l : ParseEcho(echoed).headers) {
    if (l.starts_with("Cookie:")) lines.push_back(l);
  }
  return lines;
}

TEST(HttpRequestConcurrency, OwnCookieTextsAndTheSharedStoreStayApart) {
  constexpr int kThreads = 16;
  constexpr int kRequests = 100;
  test::EchoStandin echo;
  std::atomic<int> failures{0};
  std::vector<std::string> firstFailure(kThreads);

  // Each thread writes only its own slot.
  auto fail = [&](int t, std::string what) {
    failures.fetch_add(1);
    if (firstFailure[t].empty()) firstFailure[t] = std::move(what);
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const bool ownText = t % 2 == 0;
      const std::string name = (ownText ? "own" : "shared") + std::to_string(t);
      CookieText cookies = name + "=start";
      std::string previous = "start";
      for (int i = 0; i < kRequests; ++i) {
        const std::string value = std::to_string(i);
        const std::string url =
            echo.Plain("/c?" + EchoParam("hdr", "Set-Cookie: " + name + "=" + value + "; Path=/"));
        const std::string echoed =
            ownText ? HttpRequest(url, kHttpPost, "n=" + value, &cookies) : HttpRequest(url);
        auto lines = CookieLines(echoed);
        if (ownText) {
          // Exactly the thread's own text, never anything from the shared store.
          if (lines != std::vector<std::string>{"Cookie: " + name + "=" + previous}) {
            fail(t, "own text request " + value + " sent: " + echoed);
          }
          if (cookies != name + "=" + value) fail(t, "merged text " + cookies);
        } else {
          // One Cookie line from the store, holding what the previous answer set and no cookie
          // of the own-text threads.
          bool ok = i == 0 ? lines.size() <= 1 : lines.size() == 1;
          if (i > 0 && ok) ok = lines[0].find(name + "=" + previous) != std::string::npos;
          if (ok && !lines.empty()) ok = lines[0].find("own") == std::string::npos;
          if (!ok) fail(t, "shared request " + value + " sent: " + echoed);
        }
        previous = value;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(firstFailure[t], "") << "thread " << t;
}

}  // namespace
}  // namespace cheyu
