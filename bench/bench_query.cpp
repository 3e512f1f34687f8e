// bench_query: query throughput of a whole run against the stand-in token and query services
// with a fixed answer delay. Two queries at a time bound a run at 2 / delay rows per second;
// prints the measured rate, that limit and their ratio (goal: >= 0.95).
#include <chrono>
#include <cstdio>
#include <string>

#include "query/query_harness.h"

namespace {

constexpr int kRows = 500;

double RunSeconds(int delayMs) {
  cheyu::test::QueryHarness h({"--query-delay-ms", std::to_string(delayMs)});
  h.AddRows(cheyu::test::QueryHarness::NumberedPlates(kRows));
  auto start = std::chrono::steady_clock::now();
  cheyu::StartQueryRun(h.context);
  if (!h.controls->WaitFor("finished", 1, std::chrono::minutes(10))) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  std::printf("%-10s %8s %10s %10s %7s\n", "delay", "rows", "rows/s", "limit", "ratio");
  for (int delayMs : {20, 100}) {
    double seconds = RunSeconds(delayMs);
    if (seconds <= 0) {
      std::printf("%6d ms  run did not finish\n", delayMs);
      return 1;
    }
    double rate = kRows / seconds;
    double limit = 2000.0 / delayMs;
    std::printf("%6d ms %8d %10.2f %10.2f %7.3f\n", delayMs, kRows, rate, limit, rate / limit);
  }
  return 0;
}
