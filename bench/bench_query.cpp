// bench_query: query runs against the stand-in token and query services, each held to a bare
// two-thread libcurl loop speaking the same protocol (bare_query_loop.h): per row a token
// exchange and then a query exchange, each on a new handle and connection.
//
// For answer delays of 0, 1, 5, 20 and 100 ms (token delay 0), and a token delay of 5 ms, the
// bench runs the loop and the program's run in turn on the same stand-in (ABBA…), with about
// a second of rows each, and prints the rows/s of each side and program ÷ loop: of the best turn
// of each side (the one the loaded machine disturbed least), and of the medians.
// Then the same for `cheyu-cli query` as a whole process against the loop as a process
// (bare_query_loop) on the same number file. Goal: >= 0.95 at every delay, both ways.
//
// Last, a run of CHEYU_BENCH_QUERY_ROWS rows (100,000 unless set) at 0 ms with the session store
// off and on, in turn (ABBA…): store on ÷ off, of the best runs and of the medians (goal:
// >= 0.98), the program's CPU time per row on ÷ off, and the share of it the store's writer
// thread used: the store's own cost, which the loaded machine disturbs less. While it runs, a
// reader stands in for the window's event loop: every millisecond it reads the list as the shown
// table does; the longest such read is printed (goal: <= 50 ms).
//
// CHEYU_BENCH_ROUNDS sets the turns of each side (7 unless set), CHEYU_BENCH_STORE_ROUNDS the
// runs of each side with the store off and on (3 unless set).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bare_query_loop.h"
#include "files/file_io.h"
#include "query/query_harness.h"
#include "session/session_store.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::vector<std::string> GbkPlates(const std::vector<std::string>& utf8) {
  std::vector<std::string> gbk;
  for (const auto& p : utf8) gbk.push_back(cheyu::Gbk(p));
  return gbk;
}

// Seconds of the bare loop over `plates`; -1 when a row got no answer.
double BareRun(const std::string& base, const std::vector<std::string>& plates) {
  auto start = Clock::now();
  auto answers = cheyu::bench::BareQueryLoop(base + "/token", base + "/query",
                                             cheyu::test::kAccount, cheyu::test::kSecret, plates);
  double s = Seconds(start);
  for (const auto& a : answers) {
    if (a.empty()) return -1;
  }
  return s;
}

// Seconds of one run of the program over `platesUtf8`, the list emptied first; -1 when it did
// not finish. `runs` counts the runs of this harness.
double ProgramRun(cheyu::test::QueryHarness& h, const std::vector<std::string>& platesUtf8,
                  int& runs) {
  h.list.DeleteAll();
  h.AddRows(platesUtf8);
  auto start = Clock::now();
  cheyu::StartQueryRun(h.context);
  if (!h.controls->WaitFor("finished", ++runs, std::chrono::minutes(30))) return -1;
  return Seconds(start);
}

// Seconds from the start of a process to its exit; -1 unless it exits with 0.
double ProcessRun(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = 0;
  int status = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    waitpid(pid, &status, 0);
  }
  double s = Seconds(start);
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// CPU seconds this process has used so far, all its threads (the stand-in is a process of its
// own): less disturbed by other work on the machine than the time a run takes.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The ids of this process's threads.
std::set<std::string> ThreadIds() {
  std::set<std::string> ids;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/self/task", ec))
    ids.insert(e.path().filename().string());
  return ids;
}

// CPU seconds thread `id` of this process has run so far; 0 when it cannot be read.
double ThreadCpuSeconds(const std::string& id) {
  std::ifstream stat("/proc/self/task/" + id + "/schedstat");
  unsigned long long ns = 0;
  stat >> ns;
  return static_cast<double>(ns) * 1e-9;
}

struct RunResult {
  double seconds = -1;
  double cpuSeconds = 0;
  double writerCpuSeconds = 0;  // the session store's writer thread
  double longestReadMs = 0;
};

RunResult StoreRun(cheyu::test::QueryHarness& h, int rows, bool store, int& runs) {
  h.list.DeleteAll();
  h.AddRows(cheyu::test::QueryHarness::NumberedPlates(rows));
  std::optional<cheyu::SessionStore> session;
  cheyu::SegmentList segments;
  std::string dir, writer;
  if (store) {
    dir =
        (fs::temp_directory_path() / ("cheyu_bench_query_" + std::to_string(::getpid()))).string();
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::set<std::string> before = ThreadIds();
    session.emplace(dir, nullptr);
    for (const std::string& id : ThreadIds())
      if (!before.contains(id)) writer = id;  // the store's own thread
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
  const double cpuStart = ProcessCpuSeconds();
  const double writerStart = writer.empty() ? 0 : ThreadCpuSeconds(writer);
  cheyu::StartQueryRun(h.context);
  RunResult result;
  if (h.controls->WaitFor("finished", ++runs, std::chrono::minutes(30))) {
    result.seconds = Seconds(start);
    result.cpuSeconds = ProcessCpuSeconds() - cpuStart;
    if (!writer.empty()) result.writerCpuSeconds = ThreadCpuSeconds(writer) - writerStart;
  }
  done = true;
  reader.join();
  result.longestReadMs = longest;
  session.reset();
  if (!dir.empty()) fs::remove_all(dir);
  return result;
}

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v ? std::max(1, std::atoi(v)) : fallback;
}

}  // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const int rounds = EnvInt("CHEYU_BENCH_ROUNDS", 7);
  const int bigRun = EnvInt("CHEYU_BENCH_QUERY_ROWS", 100000);
  const fs::path work =
      fs::temp_directory_path() / ("cheyu_bench_cli_" + std::to_string(::getpid()));
  fs::create_directories(work);
  bool measured = true;

  struct Delays {
    int token, query;
  };
  const Delays cases[] = {{0, 0}, {0, 1}, {0, 5}, {0, 20}, {0, 100}, {5, 0}};
  std::printf(
      "%d turns each; run = the program's query run, cli = cheyu-cli query; ratio = "
      "program / loop, of the best turns (of the medians)\n",
      rounds);
  std::printf("%6s %6s %6s %10s %10s %15s %8s %8s %15s\n", "token", "answer", "rows", "loop r/s",
              "run r/s", "run ratio", "loop s", "cli s", "cli ratio");
  for (const Delays& d : cases) {
    cheyu::test::QueryHarness h({"--query-delay-ms", std::to_string(d.query), "--token-delay-ms",
                                 std::to_string(d.token), "--query-occupied-rate", "0.3"});
    // About a second of the loop's rows.
    const std::vector<std::string> probe = GbkPlates(cheyu::test::QueryHarness::NumberedPlates(40));
    double probeSeconds = BareRun(h.base(), probe);
    const int rows =
        std::clamp(static_cast<int>(1.0 * probe.size() / std::max(probeSeconds, 1e-3)), 40, 20000);
    const std::vector<std::string> utf8 = cheyu::test::QueryHarness::NumberedPlates(rows);
    const std::vector<std::string> gbk = GbkPlates(utf8);
    const fs::path numbers = work / "numbers.txt";
    std::string file;
    for (const auto& p : gbk) file += p + "\r\n";
    cheyu::WriteFileAtomically(numbers, file);
    const std::string base = h.base();
    setenv("CHEYU_TOKEN_ENDPOINT", (base + "/token").c_str(), 1);
    setenv("CHEYU_QUERY_ENDPOINT", (base + "/query").c_str(), 1);
    setenv("CHEYU_ACCOUNT", cheyu::test::kAccount, 1);
    setenv("CHEYU_ACCOUNT_SECRET", cheyu::test::kSecret, 1);

    std::vector<double> loop, run, loopProcess, cli;
    int runs = 0;
    // The sides take turns, and which goes first changes every round (ABBA…).
    for (int r = 0; r < rounds; ++r) {
      auto bare = [&] { loop.push_back(BareRun(base, gbk)); };
      auto program = [&] { run.push_back(ProgramRun(h, utf8, runs)); };
      auto bareProcess = [&] {
        loopProcess.push_back(
            ProcessRun({CHEYU_BARE_LOOP_PATH, base + "/token", base + "/query",
                        cheyu::test::kAccount, cheyu::test::kSecret, numbers.string()}));
      };
      auto cliProcess = [&] {
        cli.push_back(ProcessRun({CHEYU_CLI_PATH, "query", numbers.string()}));
      };
      if (r % 2 == 0) {
        bare(), program(), bareProcess(), cliProcess();
      } else {
        program(), bare(), cliProcess(), bareProcess();
      }
      cheyu::HttpRequest(base + "/query/clear", cheyu::kHttpPost);
    }
    for (const auto* v : {&loop, &run, &loopProcess, &cli}) {
      if (std::find_if(v->begin(), v->end(), [](double s) { return s < 0; }) != v->end()) {
        measured = false;
      }
    }
    const double loopRate = rows / Best(loop), runRate = rows / Best(run);
    std::printf("%3d ms %3d ms %6d %10.1f %10.1f %7.3f (%5.3f) %8.3f %8.3f %7.3f (%5.3f)\n",
                d.token, d.query, rows, loopRate, runRate, runRate / loopRate,
                Median(loop) / Median(run), Best(loopProcess), Best(cli),
                Best(loopProcess) / Best(cli), Median(loopProcess) / Median(cli));
  }
  fs::remove_all(work);

  // The session store's share at 0 ms: off and on in turn.
  cheyu::test::QueryHarness h({"--query-occupied-rate", "0.3"});
  const int storeRounds = EnvInt("CHEYU_BENCH_STORE_ROUNDS", 3);
  std::vector<double> rates[2], cpu[2], writerShare;
  int runs = 0;
  for (int r = 0; r < storeRounds; ++r) {
    // Which goes first changes every round (ABBA…).
    for (bool store : {r % 2 == 1, r % 2 == 0}) {
      RunResult result = StoreRun(h, bigRun, store, runs);
      cheyu::HttpRequest(h.base() + "/query/clear", cheyu::kHttpPost);
      if (result.seconds <= 0) {
        std::printf("run of %d rows did not finish\n", bigRun);
        return 1;
      }
      const double rate = bigRun / result.seconds;
      const double cpuPerRow = result.cpuSeconds * 1e6 / bigRun;
      std::printf(
          "%d rows at 0 ms, store %-3s: %9.1f rows/s, CPU %6.1f µs/row (the store's writer %5.2f), "
          "longest read of the list %.2f ms\n",
          bigRun, store ? "on" : "off", rate, cpuPerRow, result.writerCpuSeconds * 1e6 / bigRun,
          result.longestReadMs);
      rates[store].push_back(rate);
      cpu[store].push_back(cpuPerRow);
      if (store) writerShare.push_back(result.writerCpuSeconds / result.cpuSeconds);
    }
  }
  // Rates: the best is the highest.
  auto best = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
  std::printf("store on / store off at 0 ms, %d runs each: %.3f best (%.3f median)\n", storeRounds,
              best(rates[1]) / best(rates[0]), Median(rates[1]) / Median(rates[0]));
  std::printf(
      "the program's CPU per row, store on / store off (medians): %.3f; the store's writer thread "
      "used %.2f %% of it (median)\n",
      Median(cpu[1]) / Median(cpu[0]), Median(writerShare) * 100);
  if (!measured) {
    std::printf("a run did not finish or a row got no answer\n");
    return 1;
  }
  return 0;
}
