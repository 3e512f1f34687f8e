// The whole app under Xvfb with a newer signed release announced: the notice, the update
// window, closing it, and a full replacement of the running copy.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/app_process.h"
#include "support/standin_process.h"
#include "support/wait_until.h"
#include "update/release_check.h"
#include "update/release_package.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kNotice = "温馨提示：|当前版本需要更新,我们将会为您自动更新！请稍后...\n";

// A run directory holding a copy of the app ("cheyu-app") and a release 9.9.9 of "cheyu"
// (the probe program) published by the stand-in release source.
struct UpdateE2E : ::testing::Test {
  std::string work = MakeTempDir("cheyu-e2e-update");
  std::string run = work + "/run";
  std::string app = run + "/cheyu-app";
  SigningKey key = MakeSigningKey();
  std::unique_ptr<StandinProcess> standin;

  void SetUp() override {
    if (!SelfUpdateBuilt()) GTEST_SKIP() << "built without the self-update";
    fs::create_directories(run);
    static const std::string built = AppPath();  // before CHEYU_APP points at a copy
    fs::copy_file(built, app);
    setenv("CHEYU_APP", app.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(work); }

  std::map<std::string, std::string> Publish(std::vector<std::string> standinOptions) {
    WriteZip(work + "/cheyu.zip", {{"cheyu", ProbeProgram(), ZipItem::Kind::File, 0755}});
    std::vector<std::string> args{"--role",
                                  "release",
                                  "--release-manifest",
                                  work + "/release.json",
                                  "--release-package",
                                  work + "/cheyu.zip"};
    args.insert(args.end(), standinOptions.begin(), standinOptions.end());
    standin = std::make_unique<StandinProcess>(args);
    Manifest m;
    m.latestVersion = "9.9.9";
    m.downloadAddress = standin->base() + "/package.zip";
    m.packageSha256 = Sha256Hex(ReadFile(work + "/cheyu.zip"));
    WriteFile(work + "/release.json", ManifestJson(m, key));
    return {{"CHEYU_RELEASE_URL", standin->base() + "/release.json"},
            {"CHEYU_RELEASE_PUBKEY", key.PublicHex()},
            {"CHEYU_INFO_BASE", "http://127.0.0.1:9"}};
  }
};

TEST_F(UpdateE2E, ClosingTheUpdateWindowEndsTheProgramWithoutTheMainWindow) {
  auto env = Publish({"--release-stall-ms", "6000"});
  AppProcess p(work + "/a", work + "/runtime", env);
  // The notice is answered after a moment; then the window shows while the download stalls
  // halfway.
  nlohmann::json dump;
  WaitUntil(
      [&] {
        dump = p.Dump("update");
        return dump.contains("UpdateWindow") &&
               dump["UpdateWindow"]["透明标签1"]["text"] == "已完成：50%";
      },
      20s, 100ms);
  ASSERT_TRUE(dump.contains("UpdateWindow")) << dump.dump();
  auto& w = dump["UpdateWindow"];
  EXPECT_EQ(w["__window__"]["title"], "");
  EXPECT_EQ(w["__window__"]["width"], 380);
  EXPECT_EQ(w["__window__"]["height"], 150);
  EXPECT_EQ(w["透明标签4"]["text"], "正在下载,请稍后。。。。。。");
  EXPECT_EQ(w["透明标签2"]["text"], "当前版本:2.1.3");
  EXPECT_EQ(w["透明标签3"]["text"], "最新版本:9.9.9");
  EXPECT_EQ(w["透明标签1"]["text"], "已完成：50%");
  fs::copy_file(p.probeDir() + "/update-UpdateWindow.png", ArtifactsDir() + "/update_window.png",
                fs::copy_options::overwrite_existing);

  ASSERT_TRUE(p.Command("click 关闭"));
  EXPECT_EQ(p.WaitExit(10s), 0);
  EXPECT_EQ(p.Boxes(), kNotice);
  EXPECT_FALSE(fs::exists(p.probeDir() + "/ready"));  // the main window never opened
  EXPECT_TRUE(fs::exists(app));
  EXPECT_FALSE(fs::exists(run + "/cheyu[9.9.9]"));
}

TEST_F(UpdateE2E, NewReleaseReplacesTheRunningCopy) {
  auto env = Publish({});
  env["CHEYU_PROBE_MARKER"] = "澈屿";  // the new copy must get past the single-copy check
  AppProcess p(work + "/a", work + "/runtime", env);
  EXPECT_EQ(p.WaitExit(30s), 0);
  EXPECT_EQ(p.Boxes(), kNotice);
  EXPECT_FALSE(fs::exists(p.probeDir() + "/ready"));
  EXPECT_FALSE(fs::exists(run + "/cheyu.zip"));
  EXPECT_FALSE(fs::exists(run + "/cheyu"));
  WaitUntil([&] { return fs::exists(run + "/probe-started"); }, 5s, 50ms);
  EXPECT_EQ(ReadFile(run + "/probe-started"), run + "/cheyu[9.9.9]\nmarker=acquired\n");
  WaitUntil([&] { return !fs::exists(run + "/old澈屿"); }, 6s, 100ms);
  EXPECT_FALSE(fs::exists(run + "/old澈屿"));
  EXPECT_FALSE(fs::exists(app));
}

}  // namespace
}  // namespace cheyu::test
