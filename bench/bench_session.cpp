// bench_session: the session store at a million filtered rows.
//   * appending 1,000,000 rows through the store, from the first appended row until all are
//     written, against a plain SQLite bulk insert of the same rows into the same table in one
//     transaction with one prepared statement (goal: store ≤ 1.2 × plain);
//   * a scattered flush: every third row changed, from the first change until all are written
//     (goal: ≤ 1.5 µs per changed row), beside plain SQLite writing the same rows again in one
//     transaction with one prepared statement.
//     Both sides open their files as the store does (page size, write-ahead log, synchronous
//     NORMAL, no SQLite mutex) and take turns, which going first changing every round; each
//     figure is printed as the best round (the one the loaded machine disturbed least) and the
//     median;
//   * a whole rewrite after 去除重复, and the longest a list command on another thread waited
//     for the list while it ran (goal: ≤ 50 ms);
//   * the close with a whole rewrite pending on a file that cannot grow (goal: ≤ 2 s);
//   * opening and restoring them at start (goal: ≤ 1 s) and the file's bytes per row (≤ 100).
// CHEYU_BENCH_ROUNDS sets the rounds of each side (5 unless set).
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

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

#include "bench_timing.h"
#include "lists/overdue_set.h"
#include "session/session_database.h"
#include "session/session_restore.h"
#include "session/session_store.h"
#include "text/encoding.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kRows = 1'000'000;
constexpr int kBatch = 10'000;  // rows per append, as the filter hands them over

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

using cheyu::bench::Median;

double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

std::uintmax_t FilesSize(const fs::path& dir) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir)) total += e.file_size();
  return total;
}

fs::path FreshDir(const char* name) {
  const fs::path dir =
      fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<cheyu::Text> Plates() {
  const std::string prefix = cheyu::Gbk("京A");
  std::vector<cheyu::Text> plates;
  plates.reserve(kRows);
  for (int i = 0; i < kRows; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", i);
    plates.push_back(prefix + digits);
  }
  return plates;
}

void AppendAll(cheyu::QueryList& queries, const std::vector<cheyu::Text>& plates) {
  for (std::size_t at = 0; at < plates.size(); at += kBatch) {
    queries.Append(std::span(plates).subspan(at, std::min<std::size_t>(kBatch, plates.size() - at)),
                   "2024-03-07", cheyu::RowNumbering::OneBased);
  }
}

// Seconds of the two steps of one side's round.
struct Round {
  double insert;     // 1,000,000 rows into an empty table
  double scattered;  // every third row written again
};

// The same rows into the store's table in one transaction with one prepared statement, then
// every third row written again the same way; the file opened as the store opens its own.
Round PlainSqlite(const std::vector<cheyu::Text>& plates) {
  const fs::path dir = FreshDir("cheyu_bench_plain");
  sqlite3* db = nullptr;
  sqlite3_open_v2((dir / "plain.sqlite3").string().c_str(), &db,
                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  const std::string pragmas = "PRAGMA page_size=" + std::to_string(cheyu::kSessionPageSize) +
                              "; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;";
  sqlite3_exec(
      db,
      (pragmas + "CREATE TABLE query_rows(idx INTEGER PRIMARY KEY, id INTEGER NOT NULL, plate BLOB "
                 "NOT NULL, column2 BLOB NOT NULL, flags INTEGER NOT NULL, colour INTEGER, "
                 "answered INTEGER NOT NULL);")
          .c_str(),
      nullptr, nullptr, nullptr);
  const std::string column2 = "2024-03-07";
  // One transaction, one prepared statement: every `step`th row, written with `flags`.
  auto writeRows = [&](const char* sql, int step, int flags) {
    const auto start = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    for (int i = 0; i < kRows; i += step) {
      sqlite3_bind_int64(s, 1, i);
      sqlite3_bind_int64(s, 2, i + 1);
      sqlite3_bind_blob(s, 3, plates[i].data(), static_cast<int>(plates[i].size()), SQLITE_STATIC);
      sqlite3_bind_blob(s, 4, column2.data(), static_cast<int>(column2.size()), SQLITE_STATIC);
      sqlite3_bind_int64(s, 5, flags);
      sqlite3_bind_null(s, 6);
      sqlite3_bind_int64(s, 7, 0);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return Since(start);
  };
  Round round{writeRows("INSERT INTO query_rows VALUES (?, ?, ?, ?, ?, ?, ?)", 1, 0), 0};
  round.scattered =
      writeRows("INSERT OR REPLACE INTO query_rows VALUES (?, ?, ?, ?, ?, ?, ?)", 3, 2);
  sqlite3_close(db);
  fs::remove_all(dir);
  return round;
}

// Every third row changed in the list.
void ChangeEveryThirdRow(cheyu::QueryList& queries) {
  for (int i = 0; i < kRows; i += 3) queries.SetStatus(i, cheyu::RowStatus::Available);
}

// The same through the store: appended in the filter's batches, then every third row changed.
Round StoreRound(const std::vector<cheyu::Text>& plates) {
  const fs::path dir = FreshDir("cheyu_bench_append");
  Round round;
  {
    cheyu::SegmentList segments;
    cheyu::QueryList queries;
    cheyu::SessionStore session(dir.string(), nullptr);
    session.Watch(segments, queries);
    auto start = Clock::now();
    AppendAll(queries, plates);
    session.Flush();
    round.insert = Since(start);
    start = Clock::now();
    ChangeEveryThirdRow(queries);
    session.Flush();
    round.scattered = Since(start);
  }
  fs::remove_all(dir);
  return round;
}

// The longest one call of `command` took while `busy` ran, called over and over beside it.
template <class Busy, class Command>
double LongestWait(Busy busy, Command command) {
  std::atomic<bool> done{false};
  double longest = 0;
  std::thread caller([&] {
    while (!done.load()) {
      auto start = Clock::now();
      command();
      longest = std::max(longest, Since(start));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  busy();
  done = true;
  caller.join();
  return longest;
}

}  // namespace

int main() {
  const char* roundsText = std::getenv("CHEYU_BENCH_ROUNDS");
  const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 5;
  const std::vector<cheyu::Text> plates = Plates();
  std::vector<double> plain, plainScattered, store, storeScattered;
  for (int round = 0; round < rounds; ++round) {
    auto plainRound = [&] {
      const Round r = PlainSqlite(plates);
      plain.push_back(r.insert);
      plainScattered.push_back(r.scattered);
    };
    auto storeRound = [&] {
      const Round r = StoreRound(plates);
      store.push_back(r.insert);
      storeScattered.push_back(r.scattered);
    };
    if (round % 2 == 0) {
      plainRound(), storeRound();
    } else {
      storeRound(), plainRound();
    }
  }
  const std::size_t changed = (kRows + 2) / 3;
  auto perRow = [&](double seconds) { return seconds * 1e6 / static_cast<double>(changed); };

  const fs::path dir = FreshDir("cheyu_bench_session");
  double rewrite = 0, rewriteWait = 0, closeOnFullDisk = 0;
  {
    cheyu::SegmentList segments;
    cheyu::QueryList queries;
    cheyu::SessionStore session(dir.string(), nullptr);
    session.Watch(segments, queries);
    AppendAll(queries, plates);
    ChangeEveryThirdRow(queries);
    session.Flush();
    auto at = Clock::now();
    queries.RemoveDuplicates();  // holds the list itself while it runs
    rewriteWait = LongestWait([&] { session.Flush(); },
                              [&, row = std::size_t{0}]() mutable {
                                queries.SetChecked(row, !queries.Checked(row));
                                row = (row + 7919) % kRows;
                              });
    rewrite = Since(at);
  }
  const double bytesPerRow = static_cast<double>(FilesSize(dir)) / kRows;
  auto start = Clock::now();
  std::size_t restoredRows;
  double restore;
  {
    cheyu::SegmentList segments;
    cheyu::QueryList queries;
    cheyu::OverdueSet overdue;
    std::optional<cheyu::SessionStore> session;
    session.emplace(dir.string(), nullptr);
    cheyu::RestoreSession(session->TakeRestored(), segments, queries, overdue);
    restoredRows = queries.Size();
    restore = Since(start);

    // A full disk: no file may grow past the write-ahead log's size now; a whole rewrite is
    // pending at close.
    session->Watch(segments, queries);
    signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit full = old;
    std::error_code ec;
    const std::uintmax_t log = fs::file_size(dir / "session.sqlite3-wal", ec);
    full.rlim_cur = static_cast<rlim_t>(std::max<std::uintmax_t>(ec ? 0 : log, 1 << 20));
    setrlimit(RLIMIT_FSIZE, &full);
    queries.Append(std::vector<cheyu::Text>(kRows / 2, cheyu::Gbk("粤B12345")), "2024-03-08",
                   cheyu::RowNumbering::OneBased);
    queries.RemoveDuplicates();
    start = Clock::now();
    session.reset();
    closeOnFullDisk = Since(start);
    setrlimit(RLIMIT_FSIZE, &old);
  }
  std::printf("%d rounds each; best (median)\n", rounds);
  std::printf("%-58s %7.3f (%.3f) s\n", "plain SQLite insert of 1,000,000 rows", Best(plain),
              Median(plain));
  std::printf("%-58s %7.3f (%.3f) s\n", "store 1,000,000 appended rows", Best(store),
              Median(store));
  std::printf("%-58s %7.3f (%.3f)\n", "store ÷ plain (goal <= 1.2)", Best(store) / Best(plain),
              Median(store) / Median(plain));
  std::printf("%-58s %7.3f (%.3f)\n", "µs per row, plain SQLite writing every third row",
              perRow(Best(plainScattered)), perRow(Median(plainScattered)));
  std::printf("%-58s %7.3f (%.3f)\n", "µs per changed row, scattered flush (goal <= 1.5)",
              perRow(Best(storeScattered)), perRow(Median(storeScattered)));
  std::printf("%-58s %7.3f (%.3f)\n", "scattered flush ÷ plain",
              Best(storeScattered) / Best(plainScattered),
              Median(storeScattered) / Median(plainScattered));
  std::printf("%-58s %8.3f s\n", "rewrite after 去除重复", rewrite);
  std::printf("%-58s %8.1f\n", "longest list command while it is written, ms (goal <= 50)",
              rewriteWait * 1e3);
  std::printf("%-58s %8.3f s\n", "close, rewrite pending, file cannot grow (goal <= 2 s)",
              closeOnFullDisk);
  std::printf("%-58s %8.3f s\n", "open and restore (goal <= 1 s)", restore);
  std::printf("%-58s %8.1f\n", "bytes per row (goal <= 100)", bytesPerRow);
  std::printf("%-58s %8zu\n", "rows restored", restoredRows);
  fs::remove_all(dir);
  return restoredRows == kRows ? 0 : 1;
}
