// The single-copy marker without a runtime directory: its folder and lock file under the
// temporary folder cannot be taken over by another user or turned into a link.
#include "platform/instance_marker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;
using State = InstanceMarker::State;
constexpr uid_t kOtherUser = 12345;

struct InstanceMarkerTest : ::testing::Test {
  test::TempDir temp{"cheyu-marker"};
  const fs::path& tmp = temp.path();
  fs::path folder;  // where the marker's folder goes
  std::optional<std::string> oldTmpdir;
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) oldTmpdir = old;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmp.c_str(), 1);
    fs::create_directory(tmp / "cache");
    setenv("XDG_CACHE_HOME", (tmp / "cache").c_str(), 1);
    folder = tmp / ("澈屿-" + std::to_string(getuid()));
  }
  void TearDown() override {
    unsetenv("XDG_CACHE_HOME");
    if (oldTmpdir) {
      setenv("TMPDIR", oldTmpdir->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
};

TEST_F(InstanceMarkerTest, OwnFolderIsMadePrivateAndGuardsOneCopy) {
  InstanceMarker first;
  ASSERT_EQ(first.Acquire("澈屿"), State::Acquired);
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  InstanceMarker second;
  EXPECT_EQ(second.Acquire("澈屿"), State::HeldByOther);
  first.Release();
  EXPECT_EQ(second.Acquire("澈屿"), State::Acquired);

  // A folder of this user left open to others is made private again.
  second.Release();
  fs::permissions(folder, fs::perms(0777));
  ASSERT_EQ(second.Acquire("澈屿"), State::Acquired);
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// What another user can plant: each is refused and the lock moves to the user's own folder
// under the home, so the planter neither blocks the program nor leaves it unguarded, and
// nothing is written through a link.
TEST_F(InstanceMarkerTest, PlantedFoldersFilesAndLinksMoveTheLockHome) {
  struct Case {
    const char* what;
    bool needsRoot;
    void (*plant)(const fs::path& folder, const fs::path& tmp);
  } cases[] = {
      {"a folder of another user, its lock held", true,
       [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms(0777));
         test::WriteFile(f / "澈屿.lock", "x");
         ASSERT_EQ(chown(f.c_str(), kOtherUser, kOtherUser), 0);
         ASSERT_EQ(chown((f / "澈屿.lock").c_str(), kOtherUser, kOtherUser), 0);
       }},
      {"a lock file of another user in this user's folder", true,
       [](const fs::path& f, const fs::path&) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms(0700));
         test::WriteFile(f / "澈屿.lock", "x");
         ASSERT_EQ(chown((f / "澈屿.lock").c_str(), kOtherUser, kOtherUser), 0);
       }},
      {"the folder is a link", false,
       [](const fs::path& f, const fs::path& t) {
         fs::create_directory(t / "elsewhere");
         fs::permissions(t / "elsewhere", fs::perms(0700));
         fs::create_directory_symlink(t / "elsewhere", f);
       }},
      {"the lock file is a link", false,
       [](const fs::path& f, const fs::path& t) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms(0700));
         fs::create_symlink(t / "victim", f / "澈屿.lock");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;  // chown to another user needs root
    fs::remove_all(folder);
    fs::remove_all(tmp / "elsewhere");
    c.plant(folder, tmp);
    // The planter holds a lock on whatever lock file it left.
    int planted = open((folder / "澈屿.lock").c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (planted >= 0) {
      ASSERT_EQ(flock(planted, LOCK_EX | LOCK_NB), 0);
    }

    InstanceMarker marker;
    EXPECT_EQ(marker.Acquire("澈屿"), State::Acquired);
    EXPECT_TRUE(fs::exists(tmp / "cache" / "澈屿" / "澈屿.lock"));
    InstanceMarker second;
    EXPECT_EQ(second.Acquire("澈屿"), State::HeldByOther);
    marker.Release();
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "victim")));
    EXPECT_FALSE(fs::exists(tmp / "elsewhere" / "澈屿.lock"));
    if (planted >= 0) close(planted);
  }
}

}  // namespace
}  // namespace cheyu
