#include "update/installer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/instance_marker.h"
#include "update/install_fixture.h"
#include "update/native_path.h"
#include "update/release_package.h"

namespace cheyu {
namespace {

using test::ZipItem;
namespace fs = std::filesystem;

TEST(Installer, InstallsStartsTheNewCopyAndRemovesTheOldOne) {
  test::InstallFixture f;
  f.WritePackage({{"cheyu", test::ProbeProgram(), ZipItem::Kind::File, 0644}});
  InstanceMarker marker;
  ASSERT_EQ(marker.Acquire(f.markerName), InstanceMarker::State::Acquired);

  InstallResult r = InstallRelease(f.info, f.target, &marker);
  ASSERT_EQ(r.outcome, InstallOutcome::Started);
  EXPECT_FALSE(marker.Held());
  EXPECT_FALSE(fs::exists(f.dir / "cheyu.zip"));
  EXPECT_FALSE(fs::exists(f.dir / "cheyu"));
  EXPECT_FALSE(fs::exists(f.runningExe()));
  // The new copy runs from its versioned name and passes the single-copy check.
  std::string started = f.WaitForProbe();
  EXPECT_EQ(started, f.dir / "cheyu[2.2.0]" + "\nmarker=acquired\n");
  // The old executable is there until the clean-up has waited its three seconds.
  EXPECT_TRUE(fs::exists(f.dir / "old澈屿"));
  f.Reap(r);
  EXPECT_FALSE(fs::exists(f.dir / "old澈屿"));
}

TEST(Installer, LeftOverOldExecutableBlocksTheFirstRenameAndIsCleanedUp) {
  test::InstallFixture f;
  f.WritePackage({{"cheyu", test::ProbeProgram()}});
  test::WriteFile(f.dir / "old澈屿", "left over from an earlier update");

  InstallResult r = InstallRelease(f.info, f.target, nullptr);
  ASSERT_EQ(r.outcome, InstallOutcome::Started);
  EXPECT_EQ(test::ReadFile(f.runningExe()), "running");  // kept its name
  EXPECT_NE(f.WaitForProbe(), "");
  f.Reap(r);
  EXPECT_FALSE(fs::exists(f.dir / "old澈屿"));
  EXPECT_TRUE(fs::exists(f.runningExe()));
}

TEST(Installer, RunDirectoryFailingTheRenameRuleRenamesNothing) {
  test::InstallFixture f;
  f.WritePackage({{"cheyu", test::ProbeProgram()}});
  // A relative run directory has no fixed place, so the rule refuses both renames.
  fs::path cwd = fs::current_path();
  fs::current_path(f.dir.path());
  f.target.runDirectory = ".";
  f.target.executablePath = "./" + Utf8Path(NativePath(f.runningExe()).filename());
  InstallResult r = InstallRelease(f.info, f.target, nullptr);
  fs::current_path(cwd);

  EXPECT_EQ(r.outcome, InstallOutcome::NotStarted);
  EXPECT_TRUE(fs::exists(f.runningExe()));
  EXPECT_FALSE(fs::exists(f.dir / "old澈屿"));
  EXPECT_FALSE(fs::exists(f.dir / "cheyu[2.2.0]"));
  EXPECT_TRUE(fs::exists(f.dir / "cheyu"));  // unpacked, never started
  EXPECT_FALSE(fs::exists(f.dir / "cheyu.zip"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(f.dir / "probe-started"));
}

TEST(Installer, AFailedUnpackNeverStartsAFileLeftFromBefore) {
  test::InstallFixture f;
  f.WritePackage({{"cheyu", test::ProbeProgram()}});
  // The package's digest is right, but its executable does not unpack (damaged data).
  std::string bytes = test::ReadFile(f.dir / "cheyu.zip");
  bytes[bytes.size() / 2] ^= 0x01;
  test::WriteFile(f.dir / "cheyu.zip", bytes);
  f.info.packageSha256 = test::Sha256Hex(bytes);
  // An unpacked executable left over from an earlier attempt.
  test::WriteFile(f.dir / "cheyu", test::ProbeProgram());
  fs::permissions(f.dir / "cheyu", fs::perms(0755));

  InstallResult r = InstallRelease(f.info, f.target, nullptr);
  f.Reap(r);
  EXPECT_EQ(r.outcome, InstallOutcome::NotStarted);
  EXPECT_EQ(test::ReadFile(f.runningExe()), "running");  // its former name back
  EXPECT_FALSE(fs::exists(f.dir / "old澈屿"));
  EXPECT_FALSE(fs::exists(f.dir / "cheyu[2.2.0]"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(f.dir / "probe-started"));
}

TEST(Installer, NamesThatAreNoPlainFileNamePartTouchNoFile) {
  struct Case {
    const char* packageName;
    const char* latestVersion;
  } cases[] = {{"../cheyu", "2.2.0"}, {"cheyu", "../2.2.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packageName);
    test::InstallFixture f;
    f.WritePackage({{"cheyu", test::ProbeProgram()}});
    fs::create_directory(f.dir / "run");
    f.target.runDirectory = f.dir / "run";
    f.info.packageName = c.packageName;  // run/../cheyu.zip is the package the fixture wrote
    f.info.latestVersion = c.latestVersion;
    InstallResult r = InstallRelease(f.info, f.target, nullptr);
    EXPECT_EQ(r.outcome, InstallOutcome::PackageRefused);
    EXPECT_TRUE(fs::exists(f.dir / "cheyu.zip"));
    EXPECT_EQ(test::ReadFile(f.runningExe()), "running");
  }
}

TEST(Installer, RefusedPackagesAreDeletedAndNothingElseHappens) {
  using K = ZipItem::Kind;
  struct Case {
    const char* what;
    std::vector<ZipItem> entries;
    void (*damage)(std::string& bytes);  // applied after the manifest was signed
  } cases[] = {
      {"flipped byte",
       {{"cheyu", test::ProbeProgram()}},
       [](std::string& b) { b[b.size() / 2] ^= 0x01; }},
      {"truncated",
       {{"cheyu", test::ProbeProgram()}},
       [](std::string& b) { b.resize(b.size() - 100); }},
      {"entry ../x", {{"cheyu", test::ProbeProgram()}, {"../x", "x"}}, nullptr},
      {"absolute entry", {{"cheyu", test::ProbeProgram()}, {"/tmp/cheyu-x", "x"}}, nullptr},
      {"symlink entry",
       {{"cheyu", test::ProbeProgram()}, {"lib", "/etc", K::Symlink, 0777}},
       nullptr},
      {"no executable", {{"readme.txt", "r"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::InstallFixture f;
    f.WritePackage(c.entries);
    if (c.damage) {
      std::string bytes = test::ReadFile(f.dir / "cheyu.zip");
      c.damage(bytes);
      test::WriteFile(f.dir / "cheyu.zip", bytes);
    }
    InstanceMarker marker;
    ASSERT_EQ(marker.Acquire(f.markerName), InstanceMarker::State::Acquired);
    InstallResult r = InstallRelease(f.info, f.target, &marker);
    EXPECT_EQ(r.outcome, InstallOutcome::PackageRefused);
    EXPECT_TRUE(marker.Held());
    EXPECT_FALSE(fs::exists(f.dir / "cheyu.zip"));
    EXPECT_EQ(test::ReadFile(f.runningExe()), "running");
    EXPECT_FALSE(fs::exists(f.dir / "old澈屿"));
    EXPECT_FALSE(fs::exists(f.dir / "cheyu"));
    EXPECT_FALSE(fs::exists(f.dir / "x"));
    EXPECT_FALSE(fs::exists("/tmp/cheyu-x"));
    EXPECT_FALSE(fs::exists(f.dir / "cheyu[2.2.0]"));
    auto left = std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator());
    EXPECT_EQ(left, 1) << "the run directory holds more than the running executable";
  }
}

}  // namespace
}  // namespace cheyu
