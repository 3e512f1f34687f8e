#include "update/update_session.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/instance_marker.h"
#include "support/standin_process.h"
#include "support/wait_until.h"
#include "text/encoding.h"
#include "update/install_fixture.h"

namespace cheyu {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(UpdateProgress, TextAndBarFromTheCounters) {
  struct Case {
    std::int64_t received, total;
    const char* text;
    int bar;
  } cases[] = {
      {0, 0, "已完成：0%", 0},
      {512, 0, "已完成：0%", 0},
      {512, 1024, "已完成：50%", 50},
      {1, 3, "已完成：33%", 33},
      {2, 3, "已完成：67%", 67},
      {1024, 1024, "已完成：100%", 100},
      {3'000'000'000, 6'000'000'000, "已完成：50%", 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbkToUtf8(UpdateSession::ProgressText(c.received, c.total)), c.text);
    EXPECT_EQ(UpdateSession::BarPosition(c.received, c.total), c.bar);
  }
}

// Records what the session writes into the window, from any thread.
struct RecordingControls : UpdateWindowPort {
  std::mutex m;
  std::condition_variable changed;
  std::vector<std::string> calls;
  bool ended = false;

  void Add(std::string call, bool end = false) {
    std::lock_guard lock(m);
    calls.push_back(std::move(call));
    ended = ended || end;  // under the lock with the call, so no waiter misses the end
    changed.notify_all();
  }
  void SetVersionTexts(const Text& current, const Text& latest) override {
    Add("versions " + GbkToUtf8(current) + " " + GbkToUtf8(latest));
  }
  void SetProgressText(const Text& text) override { Add("text " + GbkToUtf8(text)); }
  void SetBarPosition(int position) override { Add("bar " + std::to_string(position)); }
  void SetBarFull() override { Add("bar full"); }
  void SetTimerPeriod(int ms) override { Add("timer " + std::to_string(ms)); }
  void EndProgram(int code) override { Add("end " + std::to_string(code), true); }
  bool WaitForEnd(std::chrono::milliseconds limit) {
    std::unique_lock lock(m);
    return changed.wait_for(lock, limit, [&] { return ended; });
  }
  std::vector<std::string> Calls() {
    std::lock_guard lock(m);
    return calls;
  }
  std::string Last() {
    std::lock_guard lock(m);
    return calls.empty() ? "" : calls.back();
  }
};

// The fixture's package, published by the stand-in release source.
struct PublishedRelease {
  test::InstallFixture f;
  test::TempDir served;
  std::unique_ptr<test::StandinProcess> standin;

  explicit PublishedRelease(std::vector<std::string> extra = {}) {
    test::WriteZip(served / "cheyu.zip", {{"cheyu", test::ProbeProgram()}});
    f.info.packageSha256 = test::Sha256Hex(test::ReadFile(served / "cheyu.zip"));
    std::vector<std::string> args{"--role", "release", "--release-package", served / "cheyu.zip"};
    args.insert(args.end(), extra.begin(), extra.end());
    standin = std::make_unique<test::StandinProcess>(args);
    f.info.downloadAddress = standin->base() + "/package.zip";
  }
  UpdateEnvironment Environment(InstanceMarker* marker = nullptr) {
    return {f.target, "", {}, marker};
  }
  // True once the download holds bytes on disk (in the package's file or a file of its own
  // beside it): with a stall, the first half has come.
  bool WaitForBytes() const {
    const fs::path running = f.runningExe();
    return test::WaitUntil([&] {
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(f.dir.path(), ec)) {
        if (e.path() != running && e.is_regular_file(ec) && e.file_size(ec) > 0 && !ec) {
          return true;
        }
      }
      return false;
    });
  }
};

TEST(UpdateSession, DownloadsInstallsAndEndsTheProgram) {
  PublishedRelease release;
  InstanceMarker marker;
  ASSERT_EQ(marker.Acquire(release.f.markerName), InstanceMarker::State::Acquired);
  RecordingControls controls;
  UpdateSession session(release.f.info, release.Environment(&marker), controls);
  session.Open();
  ASSERT_TRUE(controls.WaitForEnd(10s));

  std::vector<std::string> calls = controls.Calls();
  std::vector<std::string> expected{"versions 当前版本:2.1.3 最新版本:2.2.0",
                                    "timer 100",
                                    "bar full",
                                    "text 正在替换文件,请稍后...",
                                    "timer 0",
                                    "end 0"};
  EXPECT_EQ(calls, expected);
  // Ticks after the replacing began change nothing.
  session.Tick();
  EXPECT_EQ(controls.Last(), "end 0");

  ASSERT_TRUE(session.Result());
  EXPECT_EQ(session.Result()->outcome, InstallOutcome::Started);
  EXPECT_FALSE(fs::exists(release.f.dir / "cheyu.zip"));
  EXPECT_NE(release.f.WaitForProbe(), "");
  test::InstallFixture::Reap(*session.Result());
  EXPECT_FALSE(fs::exists(release.f.dir / "old澈屿"));
  EXPECT_FALSE(fs::exists(release.f.runningExe()));
  EXPECT_TRUE(fs::exists(release.f.dir / "cheyu[2.2.0]"));
}

TEST(UpdateSession, TicksShowTheShareReceived) {
  // The stand-in pauses after half of the package.
  PublishedRelease release({"--release-stall-ms", "1500"});
  RecordingControls controls;
  UpdateSession session(release.f.info, release.Environment(), controls);
  session.Open();
  auto deadline = std::chrono::steady_clock::now() + 1400ms;
  while (controls.Last() != "bar 50" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    session.Tick();
  }
  std::vector<std::string> calls = controls.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "text 已完成：50%");
  EXPECT_EQ(calls.back(), "bar 50");
  EXPECT_TRUE(controls.WaitForEnd(10s));
  test::InstallFixture::Reap(*session.Result());
}

TEST(UpdateSession, WithoutAnnouncedSizeTheTextStaysAtZero) {
  PublishedRelease release({"--release-no-length", "--release-stall-ms", "1000"});
  RecordingControls controls;
  UpdateSession session(release.f.info, release.Environment(), controls);
  session.Open();
  ASSERT_TRUE(release.WaitForBytes());  // half of the package has arrived
  session.Tick();
  std::vector<std::string> calls = controls.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "text 已完成：0%");
  EXPECT_EQ(calls.back(), "bar 0");
  EXPECT_TRUE(controls.WaitForEnd(10s));  // it still completes and installs
  test::InstallFixture::Reap(*session.Result());
}

TEST(UpdateSession, ClosingTheWindowAbandonsTheUpdate) {
  PublishedRelease release({"--release-stall-ms", "1500"});
  RecordingControls controls;
  {
    UpdateSession session(release.f.info, release.Environment(), controls);
    session.Open();
    ASSERT_TRUE(release.WaitForBytes());
  }  // the window closed: the session stops its download
  EXPECT_EQ(controls.Calls(),
            (std::vector<std::string>{"versions 当前版本:2.1.3 最新版本:2.2.0", "timer 100"}));
  EXPECT_TRUE(fs::exists(release.f.runningExe()));
  EXPECT_FALSE(fs::exists(release.f.dir / "cheyu[2.2.0]"));
  EXPECT_FALSE(fs::exists(release.f.dir / "probe-started"));
}

TEST(UpdateSession, FailedDownloadLeavesTheWindowAsItWas) {
  PublishedRelease release;
  RecordingControls controls;
  UpdateSession session(release.f.info, release.Environment(), controls);
  session.Notify(kDownloadFailed, 28);
  session.Notify(1, 0);
  EXPECT_TRUE(controls.Calls().empty());
}

struct Notifications {
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::pair<int, std::int64_t>> seen;
  bool Done() {
    return !seen.empty() &&
           (seen.back().first == kDownloadFinished || seen.back().first == kDownloadFailed);
  }
};

TEST(Download, NotificationsAndLimits) {
  test::TempDir dir;
  std::string package(100000, 'p');
  test::WriteFile(dir / "p.zip", package);
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string path;
    TransferLimits limits;
    std::vector<int> kinds;
  } cases[] = {
      {"sized", {}, "/package.zip", {}, {kDownloadSizeKnown, kDownloadFinished}},
      {"chunked", {"--release-no-length"}, "/package.zip", {}, {kDownloadFinished}},
      {"missing", {}, "/nothing.zip", {}, {kDownloadFailed}},
      {"stalled past the receive limit",
       {"--release-stall-ms", "2000"},
       "/package.zip",
       {5000, 5001, 300},
       {kDownloadSizeKnown, kDownloadFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{"--role", "release", "--release-package", dir / "p.zip"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    test::StandinProcess standin(args);
    Notifications n;
    std::int64_t received = 0;
    {
      Download d({standin.base() + c.path, dir / "out.zip", "", c.limits},
                 [&](int kind, std::int64_t value) {
                   std::lock_guard lock(n.m);
                   n.seen.emplace_back(kind, value);
                   n.cv.notify_all();
                 });
      std::unique_lock lock(n.m);
      ASSERT_TRUE(n.cv.wait_for(lock, 4s, [&] { return n.Done(); }));
      lock.unlock();
      received = d.Received();
    }
    std::vector<int> kinds;
    for (auto& [kind, value] : n.seen) kinds.push_back(kind);
    EXPECT_EQ(kinds, c.kinds);
    if (kinds.front() == kDownloadSizeKnown) {
      EXPECT_EQ(n.seen.front().second, static_cast<std::int64_t>(package.size()));
    }
    if (kinds.back() == kDownloadFinished) {
      EXPECT_EQ(received, static_cast<std::int64_t>(package.size()));
      EXPECT_EQ(test::ReadFile(dir / "out.zip"), package);
    }
  }
}

// A link planted at the package's name is replaced by the downloaded file; what it points to
// keeps its content, whether the download succeeds or fails.
TEST(Download, NeverWritesThroughALinkAtTheTarget) {
  test::TempDir dir;
  const std::string package(100000, 'p');
  test::WriteFile(dir / "p.zip", package);
  test::StandinProcess standin({"--role", "release", "--release-package", dir / "p.zip"});
  for (const char* path : {"/nothing.zip", "/package.zip"}) {
    SCOPED_TRACE(path);
    test::WriteFile(dir / "victim", "keep");
    fs::remove(dir / "out.zip");
    fs::create_symlink(dir / "victim", dir / "out.zip");
    Notifications n;
    {
      Download d({standin.base() + path, dir / "out.zip", "", {}}, [&](int kind, std::int64_t v) {
        std::lock_guard lock(n.m);
        n.seen.emplace_back(kind, v);
        n.cv.notify_all();
      });
      std::unique_lock lock(n.m);
      ASSERT_TRUE(n.cv.wait_for(lock, 4s, [&] { return n.Done(); }));
    }
    EXPECT_EQ(test::ReadFile(dir / "victim"), "keep");
    if (n.seen.back().first == kDownloadFinished) {
      EXPECT_FALSE(fs::is_symlink(dir / "out.zip"));
      EXPECT_EQ(test::ReadFile(dir / "out.zip"), package);
    } else {
      EXPECT_TRUE(fs::is_symlink(dir / "out.zip"));
    }
    auto files = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
    EXPECT_EQ(files, 3) << "a temporary file was left behind";
  }
}

}  // namespace
}  // namespace cheyu
