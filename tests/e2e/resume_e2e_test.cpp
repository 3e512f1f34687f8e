// The whole app killed in the middle of a query run and started again: the rows that were being
// asked come back without colour, nothing can be stopped, and 继续查询 asks exactly the rows the
// run still owed, each once.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "net/http_request.h"
#include "session/session_database.h"
#include "session/session_store.h"
#include "support/app_process.h"
#include "support/standin_process.h"
#include "support/wait_until.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<std::string> Plates() {
  std::vector<std::string> plates;
  for (int i = 0; i < 10; ++i) plates.push_back("京A0000" + std::to_string(i));
  return plates;
}

// The plates the service was asked about (UTF-8).
std::multiset<std::string> Asked(const StandinProcess& service) {
  std::multiset<std::string> asked;
  auto report = nlohmann::json::parse(HttpRequest(service.base() + "/query/report"));
  for (const auto& item : report["bodies"]) {
    const std::string body = item;
    const std::string encoded = body.substr(5, body.find('&') - 5);
    for (const auto& p : Plates()) {
      if (UrlEncode(Gbk(p), true, true) == encoded) asked.insert(p);
    }
  }
  return asked;
}

TEST(ResumeE2E, AKilledRunGoesOnWithContinueAfterTheRestart) {
  const std::string work = MakeTempDir("cheyu-resume-e2e");
  const fs::path run = CopyOfTheApp(work);
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store((run / "data").string(), {});
    store.Watch(segments, queries);
    std::vector<Text> plates;
    for (const auto& p : Plates()) plates.push_back(Gbk(p));
    queries.Append(plates, "2024-03-07", RowNumbering::OneBased);
    store.SaveInputs({0, "", "", 0, 2});
  }
  StandinProcess service({"--role", "token", "--role", "query", "--token-account", "demo",
                          "--token-secret", "s3cret", "--query-hold", "--query-occupied-rate",
                          "0"});
  setenv("CHEYU_APP", (run / "cheyu").c_str(), 1);
  const std::map<std::string, std::string> env = {
      {"CHEYU_INFO_BASE", "http://127.0.0.1:9"},
      {"CHEYU_QUERY_ENDPOINT", service.base() + "/query"},
      {"CHEYU_TOKEN_ENDPOINT", service.base() + "/token"},
      {"CHEYU_ACCOUNT", "demo"},
      {"CHEYU_ACCOUNT_SECRET", "s3cret"},
  };
  const std::string runtime = work + "/runtime";
  auto held = [&] {
    return nlohmann::json::parse(HttpRequest(service.base() + "/query/report"))["held"].get<int>();
  };
  const fs::path session = run / "data" / kSessionFileName;
  std::set<std::string> answered;  // the plates answered when the program died (UTF-8)
  {
    AppProcess app(work + "/a", runtime, env);
    ASSERT_TRUE(app.WaitReady());
    ASSERT_TRUE(app.Command("click 超级按钮_开始查询"));
    ASSERT_TRUE(WaitUntil([&] { return held() == 2; }, 20s, 50ms));
    HttpRequest(service.base() + "/query/release", kHttpPost, "count=3");
    // Three rows answered and stored, two more at the service (grey) when the program dies.
    // Which three is the service's: the third answer goes to whichever of the next two rows
    // reached it first.
    ASSERT_TRUE(WaitUntil(
        [&] {
          auto left = SessionDatabase::ReadOnly(session.string());
          if (!left || held() != 2) return false;
          int grey = 0;
          answered.clear();
          for (const auto& r : left->queries) {
            if (r.row.status == RowStatus::Available) answered.insert(GbkToUtf8(r.row.plate));
            grey += r.plateColour && r.plateColour->background == kColourQuerying;
          }
          return answered.size() == 3 && grey == 2;
        },
        20s, 50ms));
    app.Kill(SIGKILL);
    app.WaitExit(10s);
  }
  HttpRequest(service.base() + "/query/release", kHttpPost);
  HttpRequest(service.base() + "/query/clear", kHttpPost);

  AppProcess app(work + "/b", runtime, env);
  ASSERT_TRUE(app.WaitReady());
  nlohmann::json w;
  ASSERT_TRUE(WaitUntil(
      [&] {
        // The rows come back off the window's thread; the counts line and the buttons follow.
        w = app.Dump("restarted")["MainWindow"];
        return w["超级列表框3"]["rows"] == 10 &&
               w["透明标签_结果统计"]["text"] ==
                   "可用：3  占用：0  逾期：0  未得结果：0  未查询：7" &&
               w["超级按钮_开始查询"]["enabled"].get<bool>();
      },
      20s, 100ms));
  EXPECT_EQ(w["透明标签_结果统计"]["text"], "可用：3  占用：0  逾期：0  未得结果：0  未查询：7");
  EXPECT_FALSE(w["超级按钮_停止查询"]["enabled"].get<bool>());
  EXPECT_TRUE(w["超级按钮_开始查询"]["enabled"].get<bool>());

  ASSERT_TRUE(app.Command("menu 继续查询"));
  ASSERT_TRUE(
      WaitUntil([&] { return app.Boxes().find("查询结束！") != std::string::npos; }, 30s, 100ms));
  std::multiset<std::string> owed;
  for (const auto& p : Plates()) {
    if (!answered.count(p)) owed.insert(p);
  }
  EXPECT_EQ(Asked(service), owed);
  ASSERT_TRUE(WaitUntil(
      [&] {
        w = app.Dump("resumed")["MainWindow"];
        return w["透明标签_结果统计"]["text"] ==
               "可用：10  占用：0  逾期：0  未得结果：0  未查询：0";
      },
      20s, 100ms))
      << w["透明标签_结果统计"]["text"];
  EXPECT_NE(w["编辑框_日志"]["text"].get<std::string>().find(
                "本次查询结束：可用：10  占用：0  逾期：0  未得结果：0  未查询：0，全部查完"),
            std::string::npos);
  unsetenv("CHEYU_APP");
  app.Kill(SIGKILL);
  app.WaitExit(10s);
  fs::remove_all(work);
}

}  // namespace
}  // namespace cheyu::test
