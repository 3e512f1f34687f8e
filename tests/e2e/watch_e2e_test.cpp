// 盯号 in the whole app with a one-second interval against the stand-in site whose overdue
// numbers come and go: the history and the two views agree, a wanted new number is queried
// and alerted once, an expired login pauses the watch until the user logs in again, a manual
// harvest during a watch run waits for it, and the watch and its history come back after a
// restart. Screenshots go to build/artifacts.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "support/app_process.h"
#include "support/file_bytes.h"
#include "support/standin_process.h"
#include "support/wait_until.h"

namespace cheyu::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

const std::string kFound = "盯号：发现新号码京A88888（符合规律豹子），已加入查询";
const std::string kPaused = "盯号已暂停：登录已失效，请在浏览器中重新登录";
const std::string kRunEnd = "盯号：逾期号码";
const std::string kRunStart = "盯号：正获取逾期数据....";

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

struct WatchE2E : ::testing::Test {
  std::string work = MakeTempDir("cheyu-watch-e2e");
  fs::path runDir = fs::path(work) / "run";
  StandinProcess services{{"--role", "site", "--role", "info", "--role", "token", "--role", "query",
                           "--site-pages", "1", "--site-page-size", "5"}};
  httplib::Client control{"127.0.0.1", services.port()};
  std::unique_ptr<AppProcess> app;
  int starts = 0;

  void SetUp() override {
    fs::create_directories(runDir);
    static const std::string built = AppPath();
    fs::copy_file(built, runDir / "cheyu");
    setenv("CHEYU_APP", (runDir / "cheyu").c_str(), 1);
    control.set_keep_alive(false);
  }
  void Start() {
    app.reset();
    const std::string base = services.base();
    app = std::make_unique<AppProcess>(
        work + "/a" + std::to_string(++starts), work + "/runtime",
        std::map<std::string, std::string>{{"CHEYU_SITES", base},
                                           {"CHEYU_INFO_BASE", base},
                                           {"CHEYU_QUERY_ENDPOINT", base + "/query"},
                                           {"CHEYU_TOKEN_ENDPOINT", base + "/token"},
                                           {"CHEYU_ACCOUNT", "demo"},
                                           {"CHEYU_ACCOUNT_SECRET", "demo-secret"},
                                           {"CHEYU_WATCH_INTERVAL_SECONDS", "1"},
                                           {"XDG_DATA_HOME", work + "/xdg"},
                                           {"HOME", work + "/home"}});
    ASSERT_TRUE(app->WaitReady());
  }
  void TearDown() override {
    app.reset();
    fs::remove_all(work);
  }
  json Widgets(const std::string& name = "w") {
    json d = app->Dump(name);
    return d.contains("MainWindow") ? d["MainWindow"] : json::object();
  }
  std::string Log() {
    json w = Widgets();
    return w.contains("编辑框_日志") ? w["编辑框_日志"]["text"].get<std::string>() : "";
  }
  bool WaitLog(const std::function<bool(const std::string&)>& ready, std::chrono::seconds t = 30s) {
    return WaitUntil([&] { return ready(Log()); }, t, 200ms);
  }
  json ReadJson(const std::string& command, const std::string& name) {
    if (!app->Command(command)) return json();
    std::ifstream in(app->probeDir() + "/" + name + ".json");
    return json::parse(in, nullptr, false);
  }
  bool WaitPage(const std::string& urlPart) {
    return WaitUntil(
        [&] {
          json s = ReadJson("browser-state bs", "bs");
          return s.is_object() && !s["loading"].get<bool>() &&
                 s["url"].get<std::string>().find(urlPart) != std::string::npos;
        },
        30s, 200ms);
  }
  std::string Js(const std::string& script) {
    app->Command("browser-js " + script);
    return ReadFile(app->probeDir() + "/browser-js.txt");
  }
  // The region's page, logged in, with an authority and plate type chosen.
  void OpenRegionLoggedIn() {
    ASSERT_TRUE(app->Command("click 按钮1"));
    ASSERT_TRUE(WaitUntil(
        [&] {
          json s = ReadJson("browser-state bs", "bs");
          return s.is_object() && !s["loading"].get<bool>() &&
                 (s["url"].get<std::string>().find("/login") != std::string::npos ||
                  s["url"].get<std::string>().find("/views/vehxhhdpub.html") != std::string::npos);
        },
        30s, 200ms));
    if (ReadJson("browser-state bs", "bs")["url"].get<std::string>().find("/login") !=
        std::string::npos) {
      Js("document.getElementById('username').value='demo';"
         "document.getElementById('password').value='demo';"
         "document.getElementById('loginForm').submit();");
      ASSERT_TRUE(WaitPage("/views/vehxhhdpub.html"));
    }
    EXPECT_EQ(Js("document.getElementById('glbm').selectedIndex=1;"
                 "document.getElementById('hpzl').selectedIndex=1;"
                 "document.getElementById('glbm').value"),
              "320100000400");
  }
  json History() { return ReadJson("history h", "h"); }
  std::vector<std::string> Shown(int entry) {
    app->Command("combo 组合框_显示 " + std::to_string(entry));
    json rows = ReadJson("rows 超级列表框3 rows", "rows");
    std::vector<std::string> plates;
    for (auto& r : rows) plates.push_back(r["cells"][1]);
    return plates;
  }
  int QueriesOf(const std::string& part) {
    auto r = control.Get("/query/report");
    int n = 0;
    if (!r) return -1;
    for (auto& body : json::parse(r->body)["bodies"]) n += Count(body.get<std::string>(), part);
    return n;
  }
  void Shot(const std::string& step) {
    app->Dump(step);
    for (const char* window : {"MainWindow", "messageBox"}) {
      fs::path shot = app->probeDir() + "/" + step + "-" + window + ".png";
      if (fs::exists(shot)) {
        fs::copy_file(shot, ArtifactsDir() + "/watch_" + step + "-" + window + ".png",
                      fs::copy_options::overwrite_existing);
      }
    }
  }
};

TEST_F(WatchE2E, FollowsTheSiteAlertsOncePausesAndComesBackAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitUntil([&] { return Widgets()["组合框1"]["items"].size() == 53; }, 30s, 200ms));
  ASSERT_TRUE(app->Command("edit 编辑框_号码规律 豹子"));
  ASSERT_TRUE(app->Command("click 复选框_盯号"));
  // Ticked, but no page of the region yet: nothing is asked.
  EXPECT_TRUE(
      WaitUntil([&] { return Widgets()["透明标签_下次盯号"]["text"] == "等待登录"; }, 10s, 200ms));
  EXPECT_EQ(Count(Log(), kRunStart), 0);
  ASSERT_NO_FATAL_FAILURE(OpenRegionLoggedIn());

  // The first run: the numbers the site has are the history's start, nothing is new to it.
  ASSERT_TRUE(WaitLog([](const std::string& l) {
    return l.find(kRunEnd + "5个，新增0个，消失0个") != std::string::npos;
  }));
  Shot("1_watching");

  // A wanted number comes: into 超级列表框3, queried, alerted, counted in the title; once.
  ASSERT_TRUE(control.Post("/__overdue/add?plate=京A88888"));
  ASSERT_TRUE(WaitLog([](const std::string& l) { return l.find(kFound) != std::string::npos; }));
  ASSERT_TRUE(WaitUntil(
      [&] {
        return app->Boxes().find("盯号：发现新号码|京A88888（符合规律豹子），已加入查询") !=
               std::string::npos;
      },
      10s, 100ms));
  Shot("2_alert");
  const int runs = Count(Log(), kRunEnd);
  ASSERT_TRUE(WaitLog([&](const std::string& l) { return Count(l, kRunEnd) >= runs + 3; }));
  // Queried by a run of its own under the run rules: a number in the overdue set is painted
  // blue without asking the service. One run, one end box.
  EXPECT_TRUE(WaitUntil(
      [&] {
        json rows = ReadJson("rows 超级列表框3 rows", "rows");
        return rows.size() == 1 && rows[0]["cells"][1] == "京A88888" &&
               rows[0]["background"] == "#0000ff";
      },
      20s, 200ms));
  EXPECT_EQ(QueriesOf("A88888"), 0);
  EXPECT_EQ(Count(app->Boxes(), "查询结束！"), 1);
  EXPECT_EQ(Count(Log(), kFound), 1);
  EXPECT_EQ(Count(app->Boxes(), "京A88888"), 1);
  EXPECT_NE(app->Dump("t")["MainWindow"]["__window__"]["title"].get<std::string>().find(
                "（盯号新发现1）"),
            std::string::npos);

  // It goes again: the history says so, and the two views agree with it.
  ASSERT_TRUE(control.Post("/__overdue/remove?plate=京A88888"));
  ASSERT_TRUE(WaitLog([](const std::string& l) {
    return l.find(kRunEnd + "5个，新增0个，消失1个") != std::string::npos;
  }));
  json history = History();
  std::set<std::string> gone, present;
  for (auto& r : history["rows"]) {
    (r["present"].get<bool>() ? present : gone).insert(r["plate"].get<std::string>());
  }
  EXPECT_EQ(gone, (std::set<std::string>{"京A88888"}));
  EXPECT_EQ(present.size(), 5u);
  app->Command("tab 选择夹2 2");
  EXPECT_EQ(Shown(6), (std::vector<std::string>{"京A88888"}));  // 已消失
  Shot("3_gone_view");
  EXPECT_EQ(Shown(5), (std::vector<std::string>{"京A88888"}));  // 今日新增: all of today's
  Shot("4_new_today_view");
  app->Command("combo 组合框_显示 0");
  app->Command("tab 选择夹2 0");

  // The login expires: one pause and one alert, no run until the user logs in again.
  ASSERT_TRUE(control.Post("/__sessions/expire"));
  ASSERT_TRUE(WaitLog([](const std::string& l) { return l.find(kPaused) != std::string::npos; }));
  const int started = Count(Log(), kRunStart);
  ASSERT_TRUE(
      WaitUntil([&] { return Widgets()["透明标签_下次盯号"]["text"] == "已暂停"; }, 10s, 200ms));
  Shot("5_paused");
  std::this_thread::sleep_for(3s);  // three intervals: the watch stays paused
  EXPECT_EQ(Count(Log(), kRunStart), started);
  EXPECT_EQ(Count(Log(), kPaused), 1);
  EXPECT_EQ(Count(app->Boxes(), kPaused), 1);
  ASSERT_NO_FATAL_FAILURE(OpenRegionLoggedIn());
  ASSERT_TRUE(WaitLog(
      [](const std::string& l) { return l.find("盯号已恢复：已重新登录") != std::string::npos; }));

  // A manual 采集逾期 during a watch run waits for the run's end.
  ASSERT_TRUE(control.Post("/__slow?page=1&ms=2500"));
  const int before = Count(Log(), kRunStart);
  ASSERT_TRUE(WaitLog([&](const std::string& l) { return Count(l, kRunStart) > before; }));
  const int ended = Count(Log(), kRunEnd);
  ASSERT_TRUE(app->Command("click 按钮2"));
  ASSERT_TRUE(WaitLog([](const std::string& l) {
    return l.find("盯号正在采集，采集逾期将在其结束后开始") != std::string::npos;
  }));
  EXPECT_EQ(Count(app->Boxes(), "初始化完毕！"), 0);  // not yet
  ASSERT_TRUE(control.Post("/__slow?page=0&ms=0"));
  ASSERT_TRUE(WaitUntil([&] { return Count(app->Boxes(), "初始化完毕！") == 1; }, 20s, 200ms));
  EXPECT_GT(Count(Log(), kRunEnd), ended);  // the run ended first

  // A restart: the box is ticked again and the history is kept, but nothing runs before the
  // user is on the region's page again.
  app->Kill(SIGTERM);
  app->WaitExit(20s);
  ASSERT_NO_FATAL_FAILURE(Start());
  json again = History();
  EXPECT_TRUE(again["checked"]["复选框_盯号"].get<bool>());
  ASSERT_EQ(again["rows"].size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(again["rows"][i]["plate"], history["rows"][i]["plate"]);
    EXPECT_EQ(again["rows"][i]["firstSeen"], history["rows"][i]["firstSeen"]);
    EXPECT_EQ(again["rows"][i]["present"], history["rows"][i]["present"]);
  }
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(Count(Log(), kRunStart), 0);
  ASSERT_NO_FATAL_FAILURE(OpenRegionLoggedIn());
  ASSERT_TRUE(WaitLog([](const std::string& l) {
    return l.find(kRunEnd + "5个，新增0个，消失0个") != std::string::npos;
  }));
}

}  // namespace
}  // namespace cheyu::test
