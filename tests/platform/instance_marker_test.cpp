// The single-copy marker without a runtime directory: always in the user's own cache folder,
// whatever another user has made in the temporary folder, and never through a link.
#include "platform/instance_marker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;
using State = InstanceMarker::State;
constexpr uid_t kOtherUser = 12345;
constexpr uid_t kCopyUser = 23456;

struct InstanceMarkerTest : ::testing::Test {
  test::TempDir temp{"cheyu-marker"};
  const fs::path& tmp = temp.path();
  fs::path folder;  // the marker's folder
  std::optional<std::string> oldTmpdir;
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) oldTmpdir = old;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", tmp.c_str(), 1);
    fs::create_directory(tmp / "cache");
    setenv("XDG_CACHE_HOME", (tmp / "cache").c_str(), 1);
    folder = tmp / "cache" / "澈屿";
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
  EXPECT_EQ(first.Folder(), folder.string());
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

// A link in the user's own folder is never followed: nothing is written where it points.
TEST_F(InstanceMarkerTest, LinksAreNotFollowed) {
  struct Case {
    const char* what;
    void (*plant)(const fs::path& folder, const fs::path& tmp);
  } cases[] = {
      {"the folder is a link",
       [](const fs::path& f, const fs::path& t) {
         fs::create_directory(t / "elsewhere");
         fs::permissions(t / "elsewhere", fs::perms(0700));
         fs::create_directory_symlink(t / "elsewhere", f);
       }},
      {"the lock file is a link",
       [](const fs::path& f, const fs::path& t) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms(0700));
         fs::create_symlink(t / "victim", f / "澈屿.lock");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::remove_all(tmp / "elsewhere");
    c.plant(folder, tmp);
    InstanceMarker marker;
    EXPECT_EQ(marker.Acquire("澈屿"), State::Unavailable);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "victim")));
    EXPECT_FALSE(fs::exists(tmp / "elsewhere" / "澈屿.lock"));
  }
}

// A copy of the program as another user with its own home: a child process that takes the
// marker, says what it got and holds it until it is told to end.
class Copy {
 public:
  Copy(const fs::path& home, const fs::path& tmp) {
    int result[2], end[2];
    if (pipe(result) != 0 || pipe(end) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(result[0]);
      close(end[1]);
      setenv("HOME", home.c_str(), 1);
      setenv("TMPDIR", tmp.c_str(), 1);
      unsetenv("XDG_CACHE_HOME");
      unsetenv("XDG_RUNTIME_DIR");
      char got = 'x';
      if (setgid(kCopyUser) == 0 && setuid(kCopyUser) == 0) {
        InstanceMarker marker;
        got = static_cast<char>('0' + static_cast<int>(marker.Acquire("澈屿")));
        (void)!write(result[1], &got, 1);
        char c;
        (void)!read(end[0], &c, 1);
        _exit(0);
      }
      (void)!write(result[1], &got, 1);
      _exit(1);
    }
    close(result[1]);
    close(end[0]);
    end_ = end[1];
    char got = 'x';
    if (read(result[0], &got, 1) == 1 && got >= '0' && got <= '2') {
      state_ = static_cast<State>(got - '0');
    }
    close(result[0]);
  }
  ~Copy() {
    if (end_ >= 0) close(end_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  std::optional<State> state() const { return state_; }

 private:
  pid_t pid_ = -1;
  int end_ = -1;
  std::optional<State> state_;
};

// Another user plants /tmp/澈屿-<uid> (a folder of its own, a lock file in it that it holds) and
// removes it again between two starts: whatever the order, the second copy finds the first.
TEST_F(InstanceMarkerTest, APlantInTheTemporaryFolderNeverSplitsTwoCopies) {
  if (geteuid() != 0) GTEST_SKIP() << "starting copies as another user needs root";
  const fs::path home = tmp / "home";
  fs::create_directory(home);
  fs::permissions(home, fs::perms(0700));
  ASSERT_EQ(chown(home.c_str(), kCopyUser, kCopyUser), 0);
  fs::permissions(tmp, fs::perms(0777) | fs::perms::sticky_bit);
  const fs::path plant = tmp / ("澈屿-" + std::to_string(kCopyUser));
  int plantLock = -1;
  auto Plant = [&] {
    fs::create_directory(plant);
    fs::permissions(plant, fs::perms(0777));
    test::WriteFile(plant / "澈屿.lock", "x");
    ASSERT_EQ(chown(plant.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(chown((plant / "澈屿.lock").c_str(), kOtherUser, kOtherUser), 0);
    plantLock = open((plant / "澈屿.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(flock(plantLock, LOCK_EX | LOCK_NB), 0);
  };
  auto Remove = [&] {
    if (plantLock >= 0) close(plantLock);
    plantLock = -1;
    fs::remove_all(plant);
  };

  struct Case {
    const char* what;
    bool plantBeforeFirst;
    bool plantBetween;   // planted after the first copy started, before the second
    bool removeBetween;  // removed after the first copy started, before the second
  } cases[] = {
      {"no plant", false, false, false},
      {"planted before the first, removed before the second", true, false, true},
      {"planted between the two", false, true, false},
      {"planted before both and kept", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Remove();
    fs::remove_all(home / ".cache");
    if (c.plantBeforeFirst) Plant();
    {
      Copy first(home, tmp);
      EXPECT_EQ(first.state(), State::Acquired);
      if (c.plantBetween) Plant();
      if (c.removeBetween) Remove();
      Copy second(home, tmp);
      EXPECT_EQ(second.state(), State::HeldByOther);
    }
    // Once the first has ended, a copy starts again in the same place.
    Copy again(home, tmp);
    EXPECT_EQ(again.state(), State::Acquired);
    EXPECT_TRUE(fs::exists(home / ".cache" / "澈屿" / "澈屿.lock"));
    // The plant is left as it was: nothing of this user was made in it.
    if (fs::exists(plant)) {
      std::vector<fs::path> names;
      for (auto& e : fs::directory_iterator(plant)) names.push_back(e.path().filename());
      EXPECT_EQ(names, std::vector<fs::path>{"澈屿.lock"});
    }
  }
  Remove();
}

}  // namespace
}  // namespace cheyu
