// The table export read back by Python's csv module, and the progress line from a fixed clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/results/csv_export.h"
#include "app/results/run_progress.h"
#include "support/file_bytes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;

struct RecordingMessages : MessagePort {
  std::vector<std::string> shown;
  void ShowMessage(const Text& text, const Text&, MessageIcon icon) override {
    shown.push_back((icon == MessageIcon::Warning ? "warning " : "info ") + GbkToUtf8(text));
  }
};

class ResultsExportTest : public testing::Test {
 protected:
  test::TempDir dir_{"cheyu-csv"};
  const fs::path& folder_ = dir_.path();
};

// Python's reader, the way a spreadsheet reads the file: every field, one line per row, each
// field followed by a unit separator.
std::string ReadWithPython(const fs::path& file) {
  std::string command =
      "python3 -c 'import csv,sys\n"
      "with open(sys.argv[1], newline=\"\", encoding=\"utf-8-sig\") as f:\n"
      "  for row in csv.reader(f): print(\"\\x1f\".join(row))' '" +
      file.string() + "'";
  return test::RunShell(command).out;
}

TEST_F(ResultsExportTest, PythonReadsBackTheSameRows) {
  QueryList list;
  list.Append(std::vector<Text>{Gbk("京A1B338"), Gbk("粤B,\"8\"")}, "2020-05-01",
              RowNumbering::OneBased);
  list.SetNote(1, Gbk("该号牌\"已被\"选用,请换号"));
  list.SetStatus(0, RowStatus::Available);
  list.SetAnsweredAt(0, 1700000000);
  RecordingMessages messages;
  ExportCsv(list, folder_ / "结果", messages);
  const fs::path written = folder_ / "结果.csv";
  ASSERT_EQ(messages.shown, std::vector<std::string>{"info 已导出到>" + written.string()});
  const std::string bytes = test::ReadFile(written);
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_NE(bytes.find("\r\n1,京A1B338,"), std::string::npos);
  const std::string time = LocalTimeText(1700000000);
  EXPECT_EQ(ReadWithPython(written),
            "Id\x1f号牌\x1f投放日期/结果\x1f状态\x1f查询时间\n"
            "1\x1f京A1B338\x1f"
            "2020-05-01\x1f可用\x1f" +
                time +
                "\n"
                "2\x1f粤B,\"8\"\x1f该号牌\"已被\"选用,请换号\x1f未查询\x1f\n");

  // With a tick, only the ticked rows.
  list.SetChecked(1, true);
  EXPECT_EQ(BuildCsv(list, [](std::uint32_t) { return std::string(); }),
            "\xEF\xBB\xBFId,号牌,投放日期/结果,状态,查询时间\r\n"
            "2,\"粤B,\"\"8\"\"\",\"该号牌\"\"已被\"\"选用,请换号\",未查询,\r\n");
}

// The table as exported, byte for byte: every kind of row, texts that need quotes, column 2
// texts repeated and not, rows answered in the same second and not, a GBK byte (the euro sign)
// that has no two-byte form; then the ticked rows alone.
TEST(ResultsTable, SameBytesForEveryKindOfRow) {
  QueryList list;
  list.Append(std::vector<Text>{Gbk("京A12345"), Gbk("京A12346"), Gbk("粤B,\"8\""), "A12345",
                                Gbk("苏E00001"), Gbk("京A99999"), Gbk("€A1"), ""},
              Gbk("2024-03-07"), RowNumbering::OneBased);
  list.SetStatus(1, RowStatus::Available);
  list.SetAnsweredAt(1, 1700000000);
  list.SetNote(2, Gbk("该号牌\"已被\"选用,请换号"));
  list.SetCellColour(2, 1, kColourBlack, kColourQuerying);
  list.SetNote(3, Gbk("Err.失败"));
  list.SetAnsweredAt(3, 1700000000);
  list.SetStatus(4, RowStatus::Occupied);
  list.SetAnsweredAt(4, 1700000100);
  list.SetCellColour(5, 1, kColourBlack, kColourOverdue);
  list.SetNote(6, "a\r\nb");
  list.SetAnsweredAt(6, 1700000001);
  list.SetNote(7, Gbk("2024-03-07"));
  const auto time = [](std::uint32_t s) {
    return s ? "t" + std::to_string(s) + (s == 1700000100 ? ",x" : "") : std::string();
  };
  EXPECT_EQ(BuildCsv(list, time),
            "\xEF\xBB\xBF"
            "Id,号牌,投放日期/结果,状态,查询时间\r\n"
            "1,京A12345,2024-03-07,未查询,\r\n"
            "2,京A12346,2024-03-07,可用,t1700000000\r\n"
            "3,\"粤B,\"\"8\"\"\",\"该号牌\"\"已被\"\"选用,请换号\",未得结果,\r\n"
            "4,A12345,Err.失败,未得结果,t1700000000\r\n"
            "5,苏E00001,2024-03-07,占用,\"t1700000100,x\"\r\n"
            "6,京A99999,2024-03-07,逾期,\r\n"
            "7,€A1,\"a\r\n"
            "b\",未得结果,t1700000001\r\n"
            "8,,2024-03-07,未查询,\r\n");
  list.SetChecked(2, true);
  list.SetChecked(6, true);
  EXPECT_EQ(BuildCsv(list, time),
            "\xEF\xBB\xBF"
            "Id,号牌,投放日期/结果,状态,查询时间\r\n"
            "3,\"粤B,\"\"8\"\"\",\"该号牌\"\"已被\"\"选用,请换号\",未得结果,\r\n"
            "7,€A1,\"a\r\n"
            "b\",未得结果,t1700000001\r\n");
}

TEST_F(ResultsExportTest, UnwritableFileIsSaidAndNothingIsLeft) {
  test::WriteFile(folder_ / "plain", "x");
  QueryList list;
  RecordingMessages messages;
  ExportCsv(list, folder_ / "plain" / "x.CSV", messages);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"warning 导出失败，无法写入文件>" +
                                                     (folder_ / "plain" / "x.CSV").string()});
  EXPECT_EQ(CsvPath("a.Csv"), fs::path("a.Csv"));
  EXPECT_EQ(CsvPath("a.txt"), fs::path("a.txt.csv"));
}

class SteppedClock : public Clock {
 public:
  LocalDateTime Now() const override { return {2024, 3, 7, 14, 5, 9, true}; }
  double SteadySeconds() const override { return seconds; }
  double seconds = 1000;
};

RunSnapshot Snap(bool active, int total, int remaining) {
  RunSnapshot run;
  run.exists = true;
  run.active = active;
  run.total = total;
  run.remaining = remaining;
  return run;
}

TEST(RunProgressTest, RateAndTimeLeftFromTheRunsOwnPace) {
  const struct {
    RunSnapshot run;
    double elapsed;
    const char* text;
  } lines[] = {
      {{}, 0, "进度：尚未查询"},
      {Snap(true, 3000, 3000), 2, "进度：0/3000（0%）  速度：0.0个/秒  已用：00:02  剩余：计算中"},
      {Snap(true, 3000, 1800), 100,
       "进度：1200/3000（40%）  速度：12.0个/秒  已用：01:40  剩余：约02:30"},
      {Snap(true, 3000, 2999), 4000,
       "进度：1/3000（0%）  速度：0.0个/秒  已用：1:06:40  剩余：约3332:13:20"},
      {Snap(false, 3000, 0), 250,
       "进度：3000/3000（100%）  速度：12.0个/秒  已用：04:10  剩余：已结束"},
      {Snap(false, 53, 0), -1, "进度：53/53（100%）  速度：—  已用：—  剩余：已结束"},
  };
  for (const auto& l : lines) EXPECT_EQ(GbkToUtf8(ProgressText(l.run, l.elapsed)), l.text);

  QueryState state;
  SteppedClock clock;
  RunProgress progress(state, clock);
  progress.Update();
  EXPECT_EQ(GbkToUtf8(progress.Line()), "进度：尚未查询");
  auto run = std::make_shared<QueryRun>();
  run->running = true;
  run->total = 10;
  run->remaining = 10;
  state.current = run;
  progress.Update();  // the run is seen at 1000 s
  clock.seconds = 1004;
  run->remaining = 6;
  progress.Update();
  EXPECT_EQ(progress.Percent(), 40);
  EXPECT_EQ(GbkToUtf8(progress.Line()),
            "进度：4/10（40%）  速度：1.0个/秒  已用：00:04  剩余：约00:06");
  // Waiting for a service: no time is guessed, the retry's time of day is shown, and the counts
  // line says why.
  run->paused = true;
  run->pauseReason = Gbk("查询服务无法连接");
  run->retryAt = 1034;
  clock.seconds = 1004;
  progress.Update();
  EXPECT_EQ(GbkToUtf8(progress.Line()),
            "进度：4/10（40%）  速度：1.0个/秒  已用：00:04  剩余：暂停中，14:05:39重试");
  ResultCounts counts;
  counts.of[static_cast<std::size_t>(ResultKind::Available)] = 4;
  counts.of[static_cast<std::size_t>(ResultKind::NotQueried)] = 6;
  EXPECT_EQ(GbkToUtf8(CountsLine(counts, progress.Run())),
            "可用：4  占用：0  逾期：0  未得结果：0  未查询：6  （查询暂停：查询服务无法连接，"
            "已查完4个，6个等待）");
  run->paused = false;
  // Stopped with a worker still at work: no time is guessed for rows that will not run, and
  // the end says how many were left.
  run->running = false;
  run->active = 1;
  clock.seconds = 1100;
  progress.Update();
  EXPECT_EQ(GbkToUtf8(progress.Line()),
            "进度：4/10（40%）  速度：1.0个/秒  已用：00:04  剩余：已停止，6个未查询");
  EXPECT_EQ(GbkToUtf8(CountsLine(counts, progress.Run())),
            "可用：4  占用：0  逾期：0  未得结果：0  未查询：6");

  // A run that starts and ends between two paints was never timed: no made-up rate.
  auto quick = std::make_shared<QueryRun>();
  quick->total = 53;
  state.current = quick;
  progress.Update();
  EXPECT_EQ(GbkToUtf8(progress.Line()), "进度：53/53（100%）  速度：—  已用：—  剩余：已结束");
}

}  // namespace
}  // namespace cheyu
