// A query run with the session store killed (SIGKILL) at random moments: after every restart the
// file opens whole, holds every row, and every answer seen more than a second before the kill is
// back with its colour.
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "session/session_database.h"
#include "session_dir.h"
#include "support/soak.h"
#include "support/standin_process.h"
#include "text/encoding.h"

extern char** environ;

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;

constexpr int kRows = 3000;
// The sanitizer builds run the same restarts, fewer of them.
constexpr int kKills = SoakSize(20, 3);

long long SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One start of the probe: its output is read on a thread of its own.
class Probe {
 public:
  Probe(const std::string& dir, const std::string& base) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string rows = std::to_string(kRows);
    std::vector<char*> argv = {const_cast<char*>(CHEYU_KILL_PROBE), const_cast<char*>(dir.c_str()),
                               const_cast<char*>(base.c_str()), rows.data(), nullptr};
    if (posix_spawn(&pid_, CHEYU_KILL_PROBE, &actions, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    reader_ = std::thread([this, fd = out[0]] {
      FILE* in = fdopen(fd, "r");
      char line[256];
      while (std::fgets(line, sizeof line, in)) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
        changed_.notify_all();
      }
      std::fclose(in);
    });
  }
  ~Probe() {
    Kill();
    if (reader_.joinable()) reader_.join();
  }

  bool WaitFor(const std::string& prefix, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (const auto& l : lines_)
        if (l.rfind(prefix, 0) == 0) return true;
      return false;
    });
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::vector<std::string> Lines() {
    if (reader_.joinable()) reader_.join();
    return lines_;
  }

 private:
  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
};

TEST(SessionKillTest, EveryAnswerOlderThanASecondSurvivesAKill) {
  StandinProcess service({"--role", "token", "--role", "query", "--token-account", "demo",
                          "--token-secret", "s3cret&=", "--query-delay-ms", "20"});
  SessionDir dir;
  const std::uint32_t seed = TestSeed();
  SCOPED_TRACE("CHEYU_TEST_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment(1100, 2000);         // ms after the run has started
  std::map<std::size_t, std::pair<Colour, long long>> answered;  // row → colour, when seen
  const auto deadline = std::chrono::steady_clock::now() + 150s;

  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("kill " + std::to_string(round));
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    long long killedAt;
    {
      Probe probe(dir.path(), service.base());
      ASSERT_TRUE(probe.WaitFor("ready", 30s));
      const bool ended = probe.WaitFor("done", std::chrono::milliseconds(moment(random)));
      killedAt = SteadyNs();
      probe.Kill();
      for (const std::string& line : probe.Lines()) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "log") ADD_FAILURE() << line;  // no file was ever moved aside
        if (word != "answered") continue;
        std::size_t row;
        Colour colour;
        long long at;
        in >> row >> colour >> at;
        answered.try_emplace(row, colour, at);
      }
      if (ended) break;
    }

    // The file opens whole, as a database and as this program's session.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(dir.file().string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    std::string check;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] ? values[0] : "";
          return 0;
        },
        &check, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(check, "ok");
    SessionDatabase::Opened opened = SessionDatabase::Open(dir.file().string());
    ASSERT_TRUE(opened.database);
    EXPECT_TRUE(opened.movedAside.empty());
    const auto& rows = opened.contents.queries;
    if (rows.empty() && round == 0) continue;  // killed before the first rows were written
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
    for (std::size_t r = 0; r < rows.size(); ++r) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(r));
      ASSERT_EQ(rows[r].row.plate, Gbk(std::string("京A") + digits)) << r;
    }
    int checked = 0;
    for (const auto& [row, seen] : answered) {
      if (killedAt - seen.second < 1'000'000'000LL) continue;
      ++checked;
      ASSERT_TRUE(rows[row].plateColour) << row;
      EXPECT_EQ(rows[row].plateColour->background, seen.first) << row;
      EXPECT_EQ(rows[row].row.status,
                seen.first == kColourAvailable ? RowStatus::Available : RowStatus::Occupied)
          << row;
      EXPECT_NE(rows[row].row.answeredAt, 0u) << row;
    }
    if (round > 0) {
      EXPECT_GT(checked, 0);
    }
  }
  EXPECT_GT(answered.size(), 100u);
}

}  // namespace
}  // namespace cheyu::test
