// cheyu-cli session history: one line per number with its times, from a given day on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../session/session_dir.h"
#include "session/history_table.h"
#include "session/session_store.h"
#include "support/run_program.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

// Standard output; `exitCode` takes the status.
std::string RunCli(const std::string& arguments, int& exitCode) {
  ProgramRun run = test::RunCli(arguments);
  exitCode = run.status;
  return run.out;
}

TEST(SessionHistory, PrintsEachNumberOnceFromTheDayAsked) {
  SessionDir dir;
  {
    SessionStore store(dir.path(), {});
    auto table = HistoryTable::Open(dir.path() + "/session.sqlite3");
    ASSERT_TRUE(table);
    std::vector<NumberHistoryRow> rows;
    MergeHarvest(rows, "g", "02", {Gbk("浙A11111"), Gbk("浙A22222")}, "2026-12-18 09:00:00");
    MergeHarvest(rows, "g", "02", {Gbk("浙A11111")}, "2026-12-19 09:00:00");
    MergeHarvest(rows, "g", "02", {Gbk("浙A11111"), Gbk("浙A33333")}, "2026-12-20 09:00:00");
    ASSERT_TRUE(table->Write(rows));
  }
  const std::string header = "号牌\t首次出现\t最后出现\t消失时间\t重现时间\t管理部门\t号牌种类\n";
  const std::string one = "浙A11111\t2026-12-18 09:00:00\t2026-12-20 09:00:00\t\t\tg\t02\n";
  const std::string two =
      "浙A22222\t2026-12-18 09:00:00\t2026-12-18 09:00:00\t2026-12-19 09:00:00\t\tg\t02\n";
  const std::string three = "浙A33333\t2026-12-20 09:00:00\t2026-12-20 09:00:00\t\t\tg\t02\n";
  struct Case {
    std::string arguments;
    int exitCode;
    std::string out;
  } cases[] = {
      {"", 0, header + one + two + three},
      {"--since 2026-12-19", 0, header + one + two + three},
      {"--since 2026-12-20", 0, header + one + three},
      {"--since 2026-12-21", 0, header},
      {"--since 20261220", 105, ""},  // CLI11's validation error
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    int exitCode = -1;
    std::string out =
        RunCli("session history --data-dir '" + dir.path() + "' " + c.arguments, exitCode);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(out, c.out);
  }
  int exitCode = -1;
  RunCli("session history --data-dir '" + dir.path() + "/none'", exitCode);
  EXPECT_EQ(exitCode, 1);
}

}  // namespace
}  // namespace cheyu::test
