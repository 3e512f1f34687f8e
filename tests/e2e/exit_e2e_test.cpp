// Closing the whole app while a peer holds a request open: the process ends soon after the
// user's yes, and it holds the single-copy marker until it is gone.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "support/app_process.h"
#include "support/file_bytes.h"
#include "support/standin_process.h"
#include "support/wait_until.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The state letter of /proc/<pid>/stat; 'Z' once the process has ended (not yet reaped).
char ProcessState(int pid) {
  const std::string all = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = all.rfind(')');
  return paren == std::string::npos || paren + 2 >= all.size() ? 'Z' : all[paren + 2];
}

TEST(ExitE2E, ASilentInformationServiceNeitherHoldsTheExitNorFreesTheMarkerEarly) {
  std::string work = MakeTempDir("cheyu-exit");
  std::string runtime = work + "/runtime";
  {
    StandinProcess silent({"--role", "info", "--info-silent"});
    AppProcess app(work + "/a", runtime, {{"CHEYU_INFO_BASE", silent.base()}});
    ASSERT_TRUE(app.WaitReady());
    const std::string lockPath = runtime + "/澈屿.lock";
    int lock = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_NE(flock(lock, LOCK_EX | LOCK_NB), 0) << "the running copy holds the marker";

    ASSERT_TRUE(app.Command("close"));
    // The close question is answered with its default (yes) 1.5 s after it shows.
    WaitUntil([&] { return app.Boxes().find("您真的要退出软件吗？") != std::string::npos; }, 30s);
    ASSERT_NE(app.Boxes().find("信息：|您真的要退出软件吗？"), std::string::npos) << app.Boxes();
    const auto shown = Clock::now();

    // Until the process is gone nobody else gets the marker.
    bool freedWhileRunning = false;
    WaitUntil(
        [&] {
          if (flock(lock, LOCK_EX | LOCK_NB) != 0) return false;
          freedWhileRunning = ProcessState(app.pid()) != 'Z';
          return true;
        },
        20s, 1ms);
    close(lock);
    EXPECT_FALSE(freedWhileRunning) << "the marker was released before the process ended";
    EXPECT_EQ(app.WaitExit(20s), 0);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shown);
    // Without the fix the second information request held the exit for its 60 s stall limit.
    EXPECT_LT(ms, 15s);
    std::printf("exit %lld ms after the close question showed (answered after 1500 ms)\n",
                static_cast<long long>(ms.count()));
  }
  std::filesystem::remove_all(work);
}

}  // namespace
}  // namespace cheyu::test
