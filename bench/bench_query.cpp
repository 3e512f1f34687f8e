// bench_query: query throughput of whole runs against the stand-in token and query services.
//
// Each row costs one token exchange and one query exchange in sequence, each on a new
// connection, so two queries at a time bound a run at 2 ÷ (token exchange + query exchange): the
// protocol's limit. It is measured in the same stand-in, before the run, with a minimal libcurl
// loop that sends the same bytes as the program on a new connection per call. Every run prints
// its rate, its ratio to that limit and its ratio to 2 ÷ delay (goal: >= 0.95 of the protocol's
// limit, with the session store on).
//
// The run of CHEYU_BENCH_QUERY_ROWS rows (100,000 unless set) at 0 ms is made with the store off
// and on, twice each in turn (goal: on >= 0.95 × off). While it runs, a reader stands in for the
// window's event loop: every millisecond it reads the list as the shown table does; the longest
// such read is printed (goal: <= 50 ms).
#include "bench_timing.h"
#include "plain_curl_post.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "query/credentials_provider.h"
#include "query/query_harness.h"
#include "query/query_protocol.h"
#include "session/session_store.h"

namespace {

using Clock = std::chrono::steady_clock;

using cheyu::bench::Median;

// Seconds of one bare token exchange and one bare query exchange (with the token just had), the
// median of `pairs` each.
std::pair<double, double> BareExchanges(const std::string& base, int pairs) {
  const std::string tokenForm =
      cheyu::BuildTokenRequestBody(cheyu::test::kAccount, cheyu::test::kSecret);
  std::vector<double> tokens, queries;
  for (int i = 0; i < pairs; ++i) {
    auto t0 = Clock::now();
    std::string token = cheyu::bench::PlainCurlPost(base + "/token", tokenForm);
    auto t1 = Clock::now();
    cheyu::bench::PlainCurlPost(base + "/query",
                                cheyu::BuildQueryBody(cheyu::Gbk("京A12345"), "demo", token, 0));
    auto t2 = Clock::now();
    tokens.push_back(std::chrono::duration<double>(t1 - t0).count());
    queries.push_back(std::chrono::duration<double>(t2 - t1).count());
  }
  return {Median(tokens), Median(queries)};
}

struct RunResult {
  double seconds = -1;
  double longestReadMs = 0;
};

RunResult Run(cheyu::test::QueryHarness& h, int rows, bool store) {
  h.AddRows(cheyu::test::QueryHarness::NumberedPlates(rows));
  std::optional<cheyu::SessionStore> session;
  cheyu::SegmentList segments;
  std::string dir;
  if (store) {
    dir = (std::filesystem::temp_directory_path() /
           ("cheyu_bench_query_" + std::to_string(::getpid())))
              .string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    session.emplace(dir, nullptr);
    session->Watch(segments, h.list);
  }
  std::atomic<bool> done{false};
  double longest = 0;
  std::thread reader([&] {
    // What a paint of the shown table reads: the row count and 30 rows with their colours.
    while (!done) {
      auto start = Clock::now();
      std::size_t n = h.list.Size();
      std::size_t top = n > 30 ? (n - 30) / 2 : 0;
      for (std::size_t r = top; r < std::min(n, top + 30); ++r) {
        (void)h.list.CellText(r, cheyu::kPlateColumn);
        (void)h.list.CellColourAt(r, cheyu::kPlateColumn);
      }
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  auto start = Clock::now();
  cheyu::StartQueryRun(h.context);
  RunResult result;
  if (h.controls->WaitFor("finished", 1, std::chrono::minutes(30))) {
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  done = true;
  reader.join();
  result.longestReadMs = longest;
  session.reset();
  if (!dir.empty()) std::filesystem::remove_all(dir);
  return result;
}

struct Case {
  int tokenDelayMs;
  int queryDelayMs;
  int rows;
  bool store;
};

}  // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const char* env = std::getenv("CHEYU_BENCH_QUERY_ROWS");
  const int bigRun = env ? std::atoi(env) : 100000;
  // The two big runs take turns twice, so that a busier spell of the machine falls on both;
  // each side's best run counts.
  const Case cases[] = {{0, 0, bigRun, false}, {0, 0, bigRun, true}, {0, 0, bigRun, false},
                        {0, 0, bigRun, true},  {0, 20, 500, true},   {0, 100, 500, true},
                        {5, 20, 500, true}};
  std::printf("%6s %6s %7s %5s %9s %9s %9s %8s %8s %9s\n", "token", "delay", "rows", "store",
              "rows/s", "protocol", "ratio", "2/delay", "ratio", "read max");
  double best[2] = {0, 0};  // store off, on
  for (const Case& c : cases) {
    cheyu::test::QueryHarness h({"--query-delay-ms", std::to_string(c.queryDelayMs),
                                 "--token-delay-ms", std::to_string(c.tokenDelayMs),
                                 "--query-occupied-rate", "0.3"});
    auto [token, query] = BareExchanges(h.base(), 100);
    cheyu::HttpRequest(h.base() + "/query/clear", cheyu::kHttpPost);
    RunResult r = Run(h, c.rows, c.store);
    if (r.seconds <= 0) {
      std::printf("run of %d rows did not finish\n", c.rows);
      return 1;
    }
    const double rate = c.rows / r.seconds;
    const double protocol = 2.0 / (token + query);
    std::printf("%4d ms %3d ms %7d %5s %9.1f %9.1f %9.3f", c.tokenDelayMs, c.queryDelayMs, c.rows,
                c.store ? "on" : "off", rate, protocol, rate / protocol);
    if (c.queryDelayMs > 0) {
      const double limit = 2000.0 / c.queryDelayMs;
      std::printf(" %8.1f %8.3f", limit, rate / limit);
    } else {
      std::printf(" %8s %8s", "-", "-");
    }
    std::printf(" %6.2f ms\n", r.longestReadMs);
    if (c.queryDelayMs == 0 && c.tokenDelayMs == 0) best[c.store] = std::max(best[c.store], rate);
  }
  std::printf("store on / store off at 0 ms (best of two each): %.3f\n", best[1] / best[0]);
  return 0;
}
