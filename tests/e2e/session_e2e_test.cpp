// The whole app under Xvfb with a session left by an earlier start: the rows, their colours and
// the region come back with the log line; a second copy ends before it could open the store.
#include <gtest/gtest.h>

#include <filesystem>

#include "session/session_store.h"
#include "support/app_process.h"
#include "support/file_bytes.h"
#include "support/wait_until.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(SessionE2E, TheLastSessionComesBackAtStart) {
  const std::string work = MakeTempDir("cheyu-session-e2e");
  const fs::path run = CopyOfTheApp(work);
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store((run / "data").string(), {});
    store.Watch(segments, queries);
    segments.Append(Gbk("京A1234*"), "2024-03-07 10:00");
    queries.Append(std::vector<Text>{Gbk("京A12340"), Gbk("京A12341"), Gbk("京A12342")},
                   "2024-03-07", RowNumbering::OneBased);
    queries.SetStatus(1, RowStatus::Available);
    queries.SetCellColour(1, 1, kColourBlack, kColourAvailable);
    store.SaveInputs({4, "6", "4", 0, 2});
  }
  setenv("CHEYU_APP", (run / "cheyu").c_str(), 1);
  const std::string runtime = work + "/runtime";
  AppProcess app(work + "/a", runtime, {{"CHEYU_INFO_BASE", "http://127.0.0.1:9"}});
  ASSERT_TRUE(app.WaitReady());
  nlohmann::json w;
  WaitUntil(
      [&] {
        w = app.Dump("main")["MainWindow"];
        // The lists fill once the rows are read, after the window shows; the counts line
        // follows them at its next paint.
        return w["组合框1"]["items"].size() == 53 && w["组合框1"]["current"] == 4 &&
               w["超级列表框3"]["rows"] == 3 &&
               w["透明标签_结果统计"]["text"] ==
                   "可用：1  占用：0  逾期：0  未得结果：0  未查询：2";
      },
      20s, 100ms);
  EXPECT_EQ(w["组合框1"]["current"], 4);
  EXPECT_EQ(w["编辑框1"]["text"], "6");
  EXPECT_EQ(w["选择夹2"]["current"], 2);
  EXPECT_EQ(w["超级列表框3"]["rows"], 3);
  EXPECT_EQ(w["超级列表框1"]["rows"], 1);
  EXPECT_EQ(w["透明标签_结果统计"]["text"], "可用：1  占用：0  逾期：0  未得结果：0  未查询：2");
  EXPECT_NE(w["编辑框_日志"]["text"].get<std::string>().find(
                "已恢复上次的数据：1个号段，3个号牌，其中1个可用"),
            std::string::npos);

  // The window as it came back on the query tab: its list uncovered by the notice.
  EXPECT_FALSE(w["分组框1"]["visible"].get<bool>());
  fs::copy_file(app.probeDir() + "/main-MainWindow.png", ArtifactsDir() + "/session_restored.png",
                fs::copy_options::overwrite_existing);

  // The same program a second time: the single-instance guard ends it first, and the running
  // copy's window comes to the front again.
  ASSERT_TRUE(app.Command("minimize"));
  ASSERT_TRUE(WaitUntil(
      [&] { return app.Dump("low")["MainWindow"]["__window__"]["minimized"].get<bool>(); }, 10s,
      100ms));
  AppProcess second(work + "/b", runtime);
  EXPECT_EQ(second.WaitExit(30s), 0);
  EXPECT_NE(second.Boxes().find("请勿重复打开！"), std::string::npos);
  EXPECT_TRUE(WaitUntil(
      [&] { return !app.Dump("front")["MainWindow"]["__window__"]["minimized"].get<bool>(); }, 10s,
      100ms));
  unsetenv("CHEYU_APP");
  fs::remove_all(work);
}

// A session file with one damaged page: the window starts with the rows that could be read and
// a box (and a log line) saying how many came back and what the old file is now called.
TEST(SessionE2E, ADamagedFileGivesBackItsReadableRowsWithABox) {
  const std::string work = MakeTempDir("cheyu-session-damaged-e2e");
  const fs::path run = CopyOfTheApp(work);
  constexpr int kRows = 20000;
  {
    SegmentList segments;
    QueryList queries;
    SessionStore store((run / "data").string(), {});
    store.Watch(segments, queries);
    std::vector<Text> plates;
    for (int i = 0; i < kRows; ++i) plates.push_back(Gbk("京A") + std::to_string(10000 + i));
    queries.Append(plates, "2024-03-07", RowNumbering::OneBased);
  }
  const fs::path file = run / "data" / "session.sqlite3";
  std::string bytes = ReadFile(file);
  const std::size_t page = 4096, middle = bytes.size() / page / 2;
  for (std::size_t i = 0; i < page; ++i) bytes[middle * page + i] = static_cast<char>(0xA5);
  WriteFile(file, bytes);

  setenv("CHEYU_APP", (run / "cheyu").c_str(), 1);
  AppProcess app(work + "/a", work + "/runtime", {{"CHEYU_INFO_BASE", "http://127.0.0.1:9"}});
  ASSERT_TRUE(app.WaitReady());
  EXPECT_TRUE(
      WaitUntil([&] { return app.Boxes().find("已读回其中") != std::string::npos; }, 20s, 100ms))
      << app.Boxes();
  const int rows = app.Dump("main")["MainWindow"]["超级列表框3"]["rows"];
  EXPECT_GT(rows, kRows * 9 / 10);
  EXPECT_LT(rows, kRows);
  const std::string boxes = app.Boxes();
  EXPECT_NE(boxes.find("温馨提示：|上次的会话文件已损坏，已读回其中" + std::to_string(rows) + "行"),
            std::string::npos)
      << boxes;
  EXPECT_NE(boxes.find("原文件已改名为 session-"), std::string::npos) << boxes;
  EXPECT_NE(app.Dump("main")["MainWindow"]["编辑框_日志"]["text"].get<std::string>().find(
                "上次的会话文件已损坏，已读回其中"),
            std::string::npos);
  unsetenv("CHEYU_APP");
  fs::remove_all(work);
}

}  // namespace
}  // namespace cheyu::test
