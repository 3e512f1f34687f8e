// Atomic writes leave no temporary file behind for ever, and take the longest file names.
#include "files/file_io.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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
// A writer cut off by the system (POSIX: a file size limit) stands for a killed program.
TEST_F(FileIoTest, LeftoversOfAKilledWriterGoAtTheNextWriteOfTheSameTarget) {
  ASSERT_TRUE(WriteFileAtomically(dir / "a.txt", "old"));
  ASSERT_TRUE(WriteFileAtomically(dir / "b.txt", "old"));
  ASSERT_TRUE(WriteFileAtomically(dir / ".a.txt.tmp1-2", "the user's own"));
  KilledWriter(dir / "a.txt");
  KilledWriter(dir / "b.txt");
  ASSERT_EQ(Names().size(), 5u) << "each killed writer leaves its temporary file";
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "old");

  ASSERT_TRUE(WriteFileAtomically(dir / "a.txt", "new"));
  EXPECT_EQ(ReadWholeFile(dir / "a.txt"), "new");
  EXPECT_EQ(Names().size(), 4u) << "a.txt's leftover is gone, b.txt's is not touched";
  ASSERT_TRUE(WriteFileAtomically(dir / "b.txt", "new"));
  EXPECT_EQ(Names(), (std::vector<std::string>{".a.txt.tmp1-2", "a.txt", "b.txt"}));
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
