// Atomic writes leave no temporary file behind for ever, and take the longest file names.
#include "files/file_io.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;

struct FileIoTest : ::testing::Test {
  test::TempDir temp{"cheyu-file-io"};
  const fs::path& dir = temp.path();
  std::vector<std::string> Names() const { return temp.Names(); }
#ifndef _WIN32
  // A writer of `target` that the system ends in the middle of its write (the file size
  // limit is passed), as a kill would.
  void KilledWriter(const fs::path& target) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      struct rlimit none {
        0, 0
      }, small{4096, 4096};
      setrlimit(RLIMIT_CORE, &none);
      setrlimit(RLIMIT_FSIZE, &small);
      signal(SIGXFSZ, SIG_DFL);
      WriteFileAtomically(target, std::string(1 << 20, 'x'));
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was not cut off";
  }
#endif
};

#ifndef _WIN32
// The id of a process that has ended.
long EndedProcess() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// A writer cut off by the system (POSIX: a file size limit) stands for a killed program; what
// it and other ended writers left goes at the next write of any file in the folder, and nothing
// else does.
TEST_F(FileIoTest, LeftoversOfEndedWritersGoAtTheNextWriteInTheFolder) {
  ASSERT_TRUE(WriteFileAtomically(dir / "a.txt", "old"));
  KilledWriter(dir / "a.txt");
  ASSERT_EQ(Names().size(), 2u) << "the killed writer leaves its file";
  const std::string tag = ".~0123456789abcdef.";
  const std::string live = std::to_string(getppid()), ended = std::to_string(EndedProcess());
  const struct {
    std::string name;
    bool old;  // not written for 11 minutes
    bool stays;
  } planted[] = {
      {tag + ended + ".89abcdef.tmp", false, false},
      {tag + live + ".89abcdef.tmp", false, true},  // a live writer's
      {tag + live + ".fedcba98.tmp", true, false},  // a live pid, but nobody wrote it for long
      {tag + std::to_string(getpid()) + ".01234567.tmp", true, true},  // this process's own
      {".~0123456789abcdef." + ended + ".89abcdeX.tmp", true, true},   // not a name of ours
      {".~0123456789abcdef." + ended + ".tmp", true, true},
      {".~" + ended + ".89abcdef.tmp", true, true},
      {".a.txt.tmp1-2", true, true},
  };
  std::vector<std::string> staying = {"a.txt"};
  for (const auto& p : planted) {
    test::WriteFile(dir / p.name, "x");
    if (p.old) {
      fs::last_write_time(dir / p.name,
                          fs::file_time_type::clock::now() - std::chrono::minutes(11));
    }
    if (p.stays) staying.push_back(p.name);
  }
  ASSERT_EQ(Names().size(), 2 + std::size(planted));
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "old");

  ASSERT_TRUE(WriteFileAtomically(dir / "c.txt", "new"));
  staying.push_back("c.txt");
  std::sort(staying.begin(), staying.end());
  EXPECT_EQ(Names(), staying);
}

#endif

TEST_F(FileIoTest, TheLongestFileNamesCanBeWritten) {
  std::string chinese;
  for (int i = 0; i < 85; ++i) chinese += "号";  // 255 bytes
  for (const std::string& name : {std::string(1, 'n'), std::string(200, 'n'), std::string(240, 'n'),
                                  std::string(255, 'n'), chinese}) {
    SCOPED_TRACE(name.size());
    fs::path target = dir / PathFromUtf8(name);
    ASSERT_TRUE(WriteFileAtomically(target, "content"));
    EXPECT_EQ(ReadWholeFile(target), "content");
    fs::remove(target);
    EXPECT_TRUE(Names().empty());
  }
}

}  // namespace
}  // namespace cheyu
