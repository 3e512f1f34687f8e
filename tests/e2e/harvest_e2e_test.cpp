// The whole app under Xvfb against the stand-in site and query services: open the region's
// page, log in through the page, choose on the site's form, harvest the segments and the
// overdue numbers, then filter and query. Screenshots of every step go to build/artifacts.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <thread>

#include "support/app_process.h"
#include "support/file_bytes.h"
#include "support/standin_process.h"
#include "support/wait_until.h"

namespace cheyu::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

struct HarvestE2E : ::testing::Test {
  std::string work = MakeTempDir("cheyu-harvest-e2e");
  // A copy of the app of its own, so that its data folder (beside it) starts empty.
  fs::path runDir = fs::path(work) / "run";
  StandinProcess services{{"--role", "site", "--role", "info", "--role", "token", "--role", "query",
                           "--site-pages", "3", "--site-page-size", "10"}};
  httplib::Client site{"127.0.0.1", services.port()};
  std::unique_ptr<AppProcess> app;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  void SetUp() override {
    fs::create_directories(runDir);
    static const std::string built = AppPath();  // before CHEYU_APP points at a copy
    fs::copy_file(built, runDir / "cheyu");
    const std::string base = services.base();
    setenv("CHEYU_APP", (runDir / "cheyu").c_str(), 1);
    app = std::make_unique<AppProcess>(
        work + "/a", work + "/runtime",
        std::map<std::string, std::string>{{"CHEYU_SITES", base},
                                           {"CHEYU_INFO_BASE", base},
                                           {"CHEYU_QUERY_ENDPOINT", base + "/query"},
                                           {"CHEYU_TOKEN_ENDPOINT", base + "/token"},
                                           {"CHEYU_ACCOUNT", "demo"},
                                           {"CHEYU_ACCOUNT_SECRET", "demo-secret"},
                                           {"XDG_DATA_HOME", work + "/xdg"},
                                           {"HOME", work + "/home"}});
    site.set_keep_alive(false);
  }
  void TearDown() override {
    app.reset();
    std::cerr << "whole harvest run: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - started)
                     .count()
              << " ms\n";
    fs::remove_all(work);
  }

  json Widgets(const std::string& name = "w") {
    json d = app->Dump(name);
    return d.contains("MainWindow") ? d["MainWindow"] : json::object();
  }
  // Polls the window until `ready` holds for its widgets.
  bool WaitWidgets(const std::function<bool(const json&)>& ready, std::chrono::seconds timeout) {
    return WaitUntil([&] { return ready(Widgets()); }, timeout, 200ms);
  }
  json ReadJson(const std::string& command, const std::string& name) {
    if (!app->Command(command)) return json();
    std::ifstream in(app->probeDir() + "/" + name + ".json");
    return json::parse(in, nullptr, false);
  }
  json BrowserState() { return ReadJson("browser-state bs", "bs"); }
  bool WaitPage(const std::string& urlPart) {
    return WaitUntil(
        [&] {
          json s = BrowserState();
          return s.is_object() && !s["loading"].get<bool>() &&
                 s["url"].get<std::string>().find(urlPart) != std::string::npos;
        },
        30s, 200ms);
  }
  std::string Js(const std::string& script) {
    app->Command("browser-js " + script);
    return ReadFile(app->probeDir() + "/browser-js.txt");
  }
  json Rows(const std::string& list) { return ReadJson("rows " + list + " rows", "rows"); }
  // The main window's picture of this step, kept in the artifacts folder.
  void Shot(const std::string& step) {
    app->Dump(step);
    fs::copy_file(app->probeDir() + "/" + step + "-MainWindow.png",
                  ArtifactsDir() + "/harvest_" + step + ".png",
                  fs::copy_options::overwrite_existing);
  }
  // The site's endpoint requests so far.
  void HarvestBoth();
  json overdue;  // the OverdueSet after the harvest
  json Requests() {
    auto r = site.Get("/__requests");
    return r ? json::parse(r->body) : json::array();
  }
  int RequestsTo(const std::string& path) {
    int n = 0;
    for (auto& r : Requests()) n += r["path"] == path;
    return n;
  }
  // What the site lists on every page of a session of its own.
  std::vector<std::pair<std::string, std::string>> SiteSegments() {
    std::string cookies = site.Get("/__session")->body;
    std::vector<std::pair<std::string, std::string>> all;
    for (int page = 1;; ++page) {
      auto r = site.Post("/m/mvehxh/getTfhdList", {{"Cookie", cookies}},
                         "page=" + std::to_string(page) + "&glbm=x&hpzl=02",
                         "application/x-www-form-urlencoded; charset=UTF-8");
      json content = json::parse(r->body)["data"]["list"]["content"];
      if (content.empty()) return all;
      for (auto& c : content) all.emplace_back(c["subhd"], c["tfrq"]);
    }
  }
};

bool LogHas(const json& w, const std::string& line) {
  return w.contains("编辑框_日志") &&
         w["编辑框_日志"]["text"].get<std::string>().find(line) != std::string::npos;
}

// Steps 1-6: the region's page, the login, the form, both harvests and the day's file; the
// overdue numbers end up in `overdue`.
void HarvestE2E::HarvestBoth() {
  ASSERT_TRUE(app->WaitReady());
  ASSERT_TRUE(WaitWidgets([](const json& w) { return w["组合框1"]["items"].size() == 53; }, 30s));

  // 1. The region's page: the site asks for a login first.
  ASSERT_TRUE(app->Command("click 按钮1"));
  ASSERT_TRUE(WaitPage("/login"));
  Shot("1_login");

  // 2. Log in through the page's own form.
  Js("document.getElementById('username').value='demo';"
     "document.getElementById('password').value='demo';"
     "document.getElementById('loginForm').submit();");
  ASSERT_TRUE(WaitPage("/views/vehxhhdpub.html"));

  // 3. Authority, plate type and period, chosen on the site's form.
  EXPECT_EQ(Js("document.getElementById('glbm').selectedIndex=1;"
               "document.getElementById('hpzl').selectedIndex=1;"
               "document.getElementById('startTime').value='2024-01-01';"
               "document.getElementById('endTime').value='2024-12-31';"
               "document.getElementById('glbm').value"),
            "320100000400");
  Shot("2_form");

  // 4. 采集号段: every segment of every page in 超级列表框1.
  ASSERT_TRUE(app->Command("click 按钮3"));
  ASSERT_TRUE(WaitWidgets(
      [](const json& w) {
        return LogHas(w, "号段获取完毕！请手动跳转筛选页面!") && w["按钮3"]["enabled"].get<bool>();
      },
      60s));
  json rows = Rows("超级列表框1");
  auto expected = SiteSegments();
  ASSERT_EQ(rows.size(), expected.size());
  ASSERT_EQ(expected.size(), 30u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(rows[i]["cells"][0], expected[i].first) << i;
    EXPECT_EQ(rows[i]["cells"][1], expected[i].second) << i;
    EXPECT_FALSE(rows[i]["checked"].get<bool>()) << i;
  }
  EXPECT_TRUE(LogHas(Widgets(), "当前共检索到30个数据,请等待获取完毕"));
  Shot("3_segments_log");
  app->Command("tab 选择夹2 1");
  Shot("4_segment_list");
  app->Command("tab 选择夹2 0");

  // 5. 采集逾期: the set filled from the site and the day's file written.
  ASSERT_TRUE(app->Command("click 按钮2"));
  ASSERT_TRUE(WaitWidgets(
      [](const json& w) {
        return LogHas(w, "逾期获取完毕！请手动跳转筛选页面!") && w["按钮2"]["enabled"].get<bool>();
      },
      60s));
  overdue = ReadJson("overdue od", "od");
  ASSERT_EQ(overdue.size(), 30u);
  fs::path dayFile = runDir / "data" / (Today() + "32010000040002.txt");
  ASSERT_TRUE(fs::exists(dayFile));
  std::string content = ReadFile(dayFile);
  EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 30);
  EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
  Shot("5_overdue");

  // 6. A second click that day loads the file and asks the site nothing.
  int asked = RequestsTo("/m/mvehxh/getDiscardList");
  EXPECT_EQ(asked, 4);
  ASSERT_TRUE(app->Command("click 按钮2"));
  EXPECT_EQ(ReadJson("overdue od2", "od2"), overdue);
  EXPECT_EQ(RequestsTo("/m/mvehxh/getDiscardList"), asked);
  EXPECT_NE(app->Boxes().find("温馨提示:|初始化完毕！"), std::string::npos) << app->Boxes();
}

TEST_F(HarvestE2E, SegmentsAndOverdueNumbers) { HarvestBoth(); }

// The query run of the harvested numbers: an overdue plate blue, the others green or red.
TEST_F(HarvestE2E, ThenFilterAndQuery) {
  ASSERT_NO_FATAL_FAILURE(HarvestBoth());
  // 7. Tick the segments, filter, query.
  ASSERT_TRUE(app->Command("tick 超级列表框1 0,1,2"));
  app->Command("tab 选择夹2 1");
  Shot("6_ticked");
  ASSERT_TRUE(app->Command("click 超级按钮_筛选号牌"));
  ASSERT_TRUE(
      WaitWidgets([](const json& w) { return w["超级列表框3"]["rows"].get<int>() > 0; }, 30s));
  // The filter's box is shown once every row is in, and answered by the box log after a moment.
  ASSERT_TRUE(
      WaitUntil([&] { return app->Boxes().find("筛选完毕！") != std::string::npos; }, 5s, 100ms));
  ASSERT_TRUE(WaitUntil([&] { return !app->Dump("box").contains("messageBox"); }, 10s, 200ms));
  json candidates = Rows("超级列表框3");
  // The overdue numbers of the ticked segments are among the candidates.
  std::vector<std::string> overdueCandidates;
  for (auto& row : candidates) {
    std::string plate = row["cells"][1];
    for (auto& o : overdue) {
      if (o.get<std::string>().find(plate) != std::string::npos) overdueCandidates.push_back(plate);
    }
  }
  ASSERT_FALSE(overdueCandidates.empty());
  ASSERT_TRUE(app->Command("click 超级按钮_开始查询"));
  ASSERT_TRUE(WaitWidgets(
      [](const json& w) {
        return w["超级按钮_开始查询"]["enabled"].get<bool>() && w["透明标签_剩余"]["text"] == "0";
      },
      120s));
  // The last colours reach the view.
  json queried;
  WaitUntil(
      [&] {
        queried = Rows("超级列表框3");
        for (auto& row : queried) {
          std::string bg = row["background"].is_string() ? row["background"] : "";
          if (bg != "#0000ff" && bg != "#00ff00" && bg != "#ff0000") return false;
        }
        return true;
      },
      10s, 100ms);
  ASSERT_EQ(queried.size(), candidates.size());
  int blue = 0, green = 0, red = 0;
  for (auto& row : queried) {
    std::string plate = row["cells"][1];
    std::string bg = row["background"];
    bool isOverdue = std::find(overdueCandidates.begin(), overdueCandidates.end(), plate) !=
                     overdueCandidates.end();
    if (isOverdue) {
      EXPECT_EQ(bg, "#0000ff") << plate;
    } else {
      EXPECT_TRUE(bg == "#00ff00" || bg == "#ff0000") << plate << " " << bg;
    }
    blue += bg == "#0000ff";
    green += bg == "#00ff00";
    red += bg == "#ff0000";
  }
  EXPECT_GT(green + red, 0);
  std::cerr << "queried " << queried.size() << ": " << blue << " blue, " << green << " green, "
            << red << " red\n";
  app->Command("tab 选择夹2 2");
  Shot("7_query");
}

}  // namespace
}  // namespace cheyu::test
