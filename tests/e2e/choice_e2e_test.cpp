// The whole app under Xvfb: two plates starred from 菜单, one with a note, come back starred
// after a restart, stay on their plates through 去除重复 and the 靓号分 order, and `cheyu-cli
// session export --status starred` prints them from the same session.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "session/session_database.h"
#include "session/session_store.h"
#include "support/app_process.h"
#include "support/run_program.h"
#include "support/wait_until.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* const kStar = "★ ";

struct Row {
  std::string plate;
  std::string score;  // the 靓号分 cell: "★ 95" when starred
  std::string tip;    // its tooltip: the reasons, then the note
};

// The rows of 超级列表框3 as shown, in the view's order.
std::vector<Row> Shown(const nlohmann::json& list) {
  std::vector<Row> rows;
  for (std::size_t r = 0; r < list["cells"].size(); ++r) {
    rows.push_back({list["cells"][r][1], list["cells"][r][3], list["tips"][r][3]});
  }
  return rows;
}

std::set<std::string> StarredPlates(const std::vector<Row>& rows) {
  std::set<std::string> plates;
  for (const Row& r : rows) {
    if (r.score.starts_with(kStar)) plates.insert(r.plate);
  }
  return plates;
}

const Row* Find(const std::vector<Row>& rows, const std::string& plate) {
  for (const Row& r : rows) {
    if (r.plate == plate) return &r;
  }
  return nullptr;
}

TEST(ChoiceE2E, StarsAndNotesSurviveARestartDuplicatesAndTheScoreOrder) {
  const std::string work = MakeTempDir("cheyu-choice-e2e");
  const fs::path run = CopyOfTheApp(work);
  // One plate twice, so that 去除重复 has a row to take; the list order is not the score order.
  const std::vector<std::string> plates = {"京A12345", "京A52013", "京A12345",
                                           "京A66666", "京A88888", "京A10370"};
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store((run / "data").string(), {});
    store.Watch(segments, queries);
    std::vector<Text> rows;
    for (const std::string& p : plates) rows.push_back(Gbk(p));
    queries.Append(rows, "2024-03-07", RowNumbering::OneBased);
    store.SaveInputs({0, "", "", 0, 2});
  }
  setenv("CHEYU_APP", (run / "cheyu").c_str(), 1);
  const std::string runtime = work + "/runtime";
  const std::map<std::string, std::string> env = {{"CHEYU_INFO_BASE", "http://127.0.0.1:9"}};
  const std::string note = "给妈妈看";
  auto list = [](AppProcess& app, const char* name) {
    return app.Dump(name)["MainWindow"]["超级列表框3"];
  };
  {
    AppProcess app(work + "/a", runtime, env);
    ASSERT_TRUE(app.WaitReady());
    ASSERT_TRUE(WaitUntil([&] { return list(app, "first")["rows"] == 6; }, 20s, 100ms));
    // 京A52013 starred, then 京A88888 with a note: 备注… from 菜单 and its dialog.
    ASSERT_TRUE(app.Command("contextmenu 超级列表框3 1"));
    ASSERT_TRUE(app.Command("menu 加入收藏"));
    ASSERT_TRUE(app.Command("contextmenu 超级列表框3 4"));
    ASSERT_TRUE(app.Command("menu 加入收藏"));
    ASSERT_TRUE(app.Command("contextmenu 超级列表框3 4"));
    ASSERT_TRUE(app.Command("menu 备注…"));
    ASSERT_TRUE(app.Command("input 备注 " + note));
    std::vector<Row> rows;
    ASSERT_TRUE(WaitUntil(
        [&] {
          rows = Shown(list(app, "starred"));
          const Row* noted = Find(rows, "京A88888");
          return noted && noted->tip.find("备注：" + note) != std::string::npos;
        },
        10s, 100ms));
    EXPECT_EQ(StarredPlates(rows), (std::set<std::string>{"京A52013", "京A88888"}));

    ASSERT_TRUE(app.Command("close"));
    ASSERT_EQ(app.WaitExit(30s), 0) << app.Boxes();
    ASSERT_NE(app.Boxes().find("您真的要退出软件吗？"), std::string::npos) << app.Boxes();
  }

  AppProcess app(work + "/b", runtime, env);
  ASSERT_TRUE(app.WaitReady());
  std::vector<Row> rows;
  ASSERT_TRUE(
      WaitUntil([&] { return (rows = Shown(list(app, "restarted"))).size() == 6; }, 20s, 100ms));
  EXPECT_EQ(StarredPlates(rows), (std::set<std::string>{"京A52013", "京A88888"}));
  ASSERT_NE(Find(rows, "京A88888"), nullptr);
  EXPECT_NE(Find(rows, "京A88888")->tip.find("备注：" + note), std::string::npos)
      << Find(rows, "京A88888")->tip;

  ASSERT_TRUE(app.Command("menu 去除重复"));
  ASSERT_TRUE(app.Command("choose 组合框_排序 靓号分"));
  // The best plates first (equal scores in list order), once the scoring thread has published
  // the scores.
  auto order = [&] {
    std::vector<std::string> shown;
    for (const Row& r : rows) shown.push_back(r.plate + " " + r.score);
    return shown;
  };
  const std::vector<std::string> sorted = {"京A66666 100", "京A88888 ★ 100", "京A12345 65",
                                           "京A52013 ★ 60", "京A10370 50"};
  EXPECT_TRUE(WaitUntil(
      [&] {
        rows = Shown(list(app, "sorted"));
        return order() == sorted;
      },
      20s, 100ms));
  EXPECT_EQ(order(), sorted);
  EXPECT_EQ(StarredPlates(rows), (std::set<std::string>{"京A52013", "京A88888"}));
  ASSERT_NE(Find(rows, "京A88888"), nullptr);
  EXPECT_NE(Find(rows, "京A88888")->tip.find("备注：" + note), std::string::npos);
  EXPECT_EQ(Find(rows, "京A52013")->tip.find("备注："), std::string::npos);
  fs::copy_file(app.probeDir() + "/sorted-MainWindow.png", ArtifactsDir() + "/choice_starred.png",
                fs::copy_options::overwrite_existing);

  // The same session read from outside: the stars in the order they were given, the note after
  // a tab.
  const ProgramRun exported =
      RunCli("session export --status starred --data-dir '" + (run / "data").string() + "'");
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "京A52013\r\n京A88888\t" + note + "\r\n");
  unsetenv("CHEYU_APP");
  app.Kill(SIGKILL);
  app.WaitExit(10s);
  fs::remove_all(work);
}

}  // namespace
}  // namespace cheyu::test
