// The whole app under Xvfb: the main window as a user sees it, and one copy per session.
#include <signal.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "support/app_process.h"
#include "support/wait_until.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;

struct ShellE2E : ::testing::Test {
  std::string work = MakeTempDir("cheyu-e2e");
  std::string runtime = work + "/runtime";
  void TearDown() override { std::filesystem::remove_all(work); }
};

TEST_F(ShellE2E, MainWindowShowsEveryControl) {
  AppProcess app(work + "/a", runtime, {{"CHEYU_INFO_BASE", "http://127.0.0.1:9"}});
  ASSERT_TRUE(app.WaitReady());
  // The region fill comes after the first paint.
  nlohmann::json dump;
  WaitUntil(
      [&] {
        dump = app.Dump("main");
        return dump.contains("MainWindow") && dump["MainWindow"]["组合框1"]["items"].size() == 53;
      },
      10s, 100ms);
  ASSERT_TRUE(dump.contains("MainWindow")) << dump.dump();
  auto& w = dump["MainWindow"];
  EXPECT_EQ(w["__window__"]["title"], "澈屿查号软件");
  EXPECT_EQ(w["__window__"]["width"], 846);
  EXPECT_EQ(w["__window__"]["height"], 667);
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"按钮1", "跳转该地区"},
               {"按钮2", "采集逾期"},
               {"按钮3", "采集号段"},
               {"标签1", "澈屿车牌自编选号查询软件"},
               {"分组框1", "公告："},
               {"分组框2", "操作日志"},
               {"超级按钮_开始查询", "开始查询"}};
  for (auto c : cases) {
    ASSERT_TRUE(w.contains(c.name)) << c.name;
    EXPECT_EQ(w[c.name]["text"], c.text) << c.name;
  }
  EXPECT_EQ(w["组合框1"]["items"].size(), 53u);
  EXPECT_EQ(w["组合框1"]["current"], 0);
  EXPECT_EQ(w["选择夹2"]["tabs"], nlohmann::json({"号段采集", "号码过滤", "查号"}));
  EXPECT_TRUE(w["分组框1"]["visible"].get<bool>());
  std::filesystem::copy_file(app.probeDir() + "/main-MainWindow.png",
                             ArtifactsDir() + "/main_window.png",
                             std::filesystem::copy_options::overwrite_existing);
}

TEST_F(ShellE2E, SecondCopyIsToldAndEndsWithZero) {
  AppProcess first(work + "/a", runtime);
  ASSERT_TRUE(first.WaitReady());
  AppProcess second(work + "/b", runtime);
  EXPECT_EQ(second.WaitExit(30s), 0);
  EXPECT_EQ(second.Boxes(), "友情提醒:|请勿重复打开！\n");
  EXPECT_FALSE(std::filesystem::exists(work + "/b/probe/ready"));  // no window of its own
  EXPECT_EQ(first.WaitExit(100ms), -1);                            // the first runs on

  // A killed copy leaves no marker behind.
  first.Kill(SIGKILL);
  AppProcess third(work + "/c", runtime);
  EXPECT_TRUE(third.WaitReady());
  EXPECT_EQ(third.Boxes(), "");
}

}  // namespace
}  // namespace cheyu::test
