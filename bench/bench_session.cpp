// bench_session: the session store at a million filtered rows. Prints the time from the first
// appended row until the store has written them all (goal: <= 2 s), a whole rewrite after
// 去除重复, the time to open and restore them at start (goal: <= 1 s) and the file's bytes per
// row (goal: <= 100).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lists/overdue_set.h"
#include "session/session_restore.h"
#include "session/session_store.h"
#include "text/encoding.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 1'000'000;
constexpr int kBatch = 10'000;  // rows per append, as the filter hands them over

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::uintmax_t FilesSize(const std::filesystem::path& dir) {
  std::uintmax_t total = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) total += e.file_size();
  return total;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("cheyu_bench_session_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string prefix = cheyu::Gbk("京A");
  double store = 0, rewrite = 0;
  {
    cheyu::SegmentList segments;
    cheyu::QueryList queries;
    cheyu::SessionStore session(dir.string(), nullptr);
    session.Watch(segments, queries);
    auto start = Clock::now();
    std::vector<cheyu::Text> plates;
    for (int i = 0; i < kRows; ++i) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%06d", i);
      plates.push_back(prefix + digits);
      if (plates.size() == kBatch) {
        queries.Append(plates, "2024-03-07", cheyu::RowNumbering::OneBased);
        plates.clear();
      }
    }
    session.Flush();
    store = Since(start);
    for (int i = 0; i < kRows; i += 3) queries.SetStatus(i, cheyu::RowStatus::Available);
    session.Flush();
    start = Clock::now();
    queries.RemoveDuplicates();
    session.Flush();
    rewrite = Since(start);
  }
  const double bytesPerRow = static_cast<double>(FilesSize(dir)) / kRows;
  auto start = Clock::now();
  std::size_t restoredRows;
  {
    cheyu::SegmentList segments;
    cheyu::QueryList queries;
    cheyu::OverdueSet overdue;
    cheyu::SessionStore session(dir.string(), nullptr);
    cheyu::RestoreSession(session.TakeRestored(), segments, queries, overdue);
    restoredRows = queries.Size();
    std::printf("%-44s %8.3f s\n", "open and restore (goal <= 1 s)", Since(start));
  }
  std::printf("%-44s %8.3f s\n", "store 1,000,000 appended rows (goal <= 2 s)", store);
  std::printf("%-44s %8.3f s\n", "rewrite after 去除重复", rewrite);
  std::printf("%-44s %8.1f\n", "bytes per row (goal <= 100)", bytesPerRow);
  std::printf("%-44s %8zu\n", "rows restored", restoredRows);
  fs::remove_all(dir);
  return restoredRows == kRows ? 0 : 1;
}
