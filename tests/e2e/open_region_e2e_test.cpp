// The whole app: 按钮1 hides the notice and opens the chosen region's publication page in
// 互联网浏览器1, where the user logs in; the snapshot then reads the site's form.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "support/app_process.h"
#include "support/file_bytes.h"
#include "support/standin_process.h"
#include "support/wait_until.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;

struct OpenRegionE2E : ::testing::Test {
  std::string work = MakeTempDir("cheyu-e2e-browser");
  void TearDown() override { std::filesystem::remove_all(work); }

  // Polls the browser until `done` holds for its state; the last state read.
  nlohmann::json WaitBrowser(AppProcess& app,
                             const std::function<bool(const nlohmann::json&)>& done) {
    nlohmann::json state;
    WaitUntil(
        [&] {
          if (!app.Command("browser-state browser")) return false;
          state = nlohmann::json::parse(ReadFile(app.probeDir() + "/browser.json"), nullptr, false);
          return !state.is_discarded() && !state["loading"].get<bool>() && done(state);
        },
        20s, 100ms);
    return state;
  }
};

bool HasElement(const nlohmann::json& document, const std::string& id) {
  for (const auto& e : document["elements"]) {
    if (e["props"].value("id", "") == id) return true;
  }
  return false;
}

TEST_F(OpenRegionE2E, OpensTheRegionsPageAndLogsIn) {
  StandinProcess site({"--role", "site"});
  AppProcess app(work + "/a", work + "/runtime",
                 {{"CHEYU_SITES", site.base()},
                  {"CHEYU_INFO_BASE", "http://127.0.0.1:9"},
                  {"XDG_DATA_HOME", work + "/data"}});  // a fresh browser profile
  ASSERT_TRUE(app.WaitReady());
  WaitUntil([&] { return app.Dump("main")["MainWindow"]["组合框1"]["items"].size() == 53; }, 5s,
            100ms);
  EXPECT_TRUE(app.Dump("start")["MainWindow"]["分组框1"]["visible"].get<bool>());

  // No region chosen: the notice goes, nothing is opened.
  ASSERT_TRUE(app.Command("combo 组合框1 -1"));
  ASSERT_TRUE(app.Command("click 按钮1"));
  // The click hides the notice and would start the page's load in the same handler.
  ASSERT_TRUE(WaitUntil(
      [&] { return !app.Dump("none")["MainWindow"]["分组框1"]["visible"].get<bool>(); }, 5s, 50ms));
  auto none = WaitBrowser(app, [](const nlohmann::json&) { return true; });
  EXPECT_EQ(none["url"], "") << none.dump();
  EXPECT_FALSE(app.Dump("none")["MainWindow"]["分组框1"]["visible"].get<bool>());

  ASSERT_TRUE(app.Command("combo 组合框1 0"));
  ASSERT_TRUE(app.Command("click 按钮1"));
  auto login = WaitBrowser(app, [](const nlohmann::json& s) {
    return s["url"].get<std::string>().find("/login") != std::string::npos;
  });
  EXPECT_EQ(login["url"], site.base() + "/login") << login.dump();
  EXPECT_FALSE(app.Dump("main")["MainWindow"]["分组框1"]["visible"].get<bool>());

  ASSERT_TRUE(
      app.Command("browser-js document.getElementById('username').value='demo';"
                  "document.getElementById('password').value='demo';"
                  "document.getElementById('loginForm').submit();"));
  auto page = WaitBrowser(app, [](const nlohmann::json& s) {
    return s["snapshot"].is_object() && HasElement(s["snapshot"], "glbm");
  });
  EXPECT_EQ(page["url"], site.base() + "/views/vehxhhdpub.html");
  ASSERT_TRUE(page["snapshot"].is_object()) << page.dump();
  EXPECT_TRUE(HasElement(page["snapshot"], "startTime"));
  EXPECT_EQ(page["snapshot"]["frameCount"], 2);
  EXPECT_TRUE(page["settled"].get<bool>());
  app.Dump("page");
  std::filesystem::copy_file(app.probeDir() + "/page-MainWindow.png",
                             ArtifactsDir() + "/region_page.png",
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace cheyu::test
