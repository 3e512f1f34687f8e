// cheyu-cli session export: the rows of the stored query list, chosen by their status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "../session/read_only_folder.h"
#include "../session/session_dir.h"
#include "session/session_store.h"
#include "support/file_bytes.h"
#include "support/run_program.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

struct ExportCase {
  const char* name;
  std::string arguments;  // {dir} and {out} stand for the data folder and a file in it
  int exitCode;
  std::string out;                    // standard output
  std::optional<std::string> target;  // content of {out} afterwards
};

class SessionExportTest : public testing::TestWithParam<ExportCase> {
 protected:
  SessionDir dir;

  // 京A00001 available, 京A00002 occupied, 京A00003 failed, 京A00004 never asked, 京A00005 overdue.
  void SetUp() override {
    SegmentList segments;
    QueryList queries;
    SessionStore store(dir.path(), {});
    store.Watch(segments, queries);
    queries.Append(std::vector<Text>{Gbk("京A00001"), Gbk("京A00002"), Gbk("京A00003"),
                                     Gbk("京A00004"), Gbk("京A00005")},
                   "2024-03-07", RowNumbering::OneBased);
    queries.SetStatus(0, RowStatus::Available);
    queries.SetStatus(1, RowStatus::Occupied);
    queries.SetNote(2, Gbk("Err.失败"));
    queries.SetCellColour(4, 1, kColourBlack, kColourOverdue);
    // Starred: one plate of the list with a note, one that is no longer in it.
    store.SaveChoice({{{Gbk("京A00002"), Gbk("给爸爸")}, {Gbk("京A99999"), {}}}, {}});
  }
};

TEST_P(SessionExportTest, PrintsOrWritesTheChosenRows) {
  const ExportCase& c = GetParam();
  const std::string out = dir.path() + "/out.txt";
  std::string arguments = c.arguments;
  for (auto [token, path] : {std::pair{"{dir}", dir.path()}, std::pair{"{out}", out}}) {
    for (std::size_t at; (at = arguments.find(token)) != std::string::npos;) {
      arguments.replace(at, std::string_view(token).size(), "'" + path + "'");
    }
  }
  ProgramRun run = RunCli(arguments);
  EXPECT_EQ(run.status, c.exitCode);
  EXPECT_EQ(run.out, c.out);
  if (c.target) {
    EXPECT_EQ(ReadFile(out), *c.target);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SessionExportTest,
    testing::Values(
        ExportCase{"AllToTheTerminal", "session export --data-dir {dir}", 0,
                   "京A00001\r\n京A00002\r\n京A00003\r\n京A00004\r\n京A00005\r\n", std::nullopt},
        ExportCase{"AvailableToAFile",
                   "session export --status available --data-dir {dir} -o {out}", 0, "",
                   Gbk("京A00001\r\n")},
        // As "导出失败号码": neither available nor occupied, the overdue row included.
        ExportCase{"FailedToAFile", "session export --status failed --data-dir {dir} -o {out}", 0,
                   "", Gbk("京A00003\r\n京A00004\r\n京A00005\r\n")},
        // The starred plates in their order, each note after a tab.
        ExportCase{"StarredToTheTerminal", "session export --status starred --data-dir {dir}", 0,
                   "京A00002\t给爸爸\r\n京A99999\r\n", std::nullopt},
        ExportCase{"StarredToAFile", "session export --status starred --data-dir {dir} -o {out}", 0,
                   "", Gbk("京A00002\t给爸爸\r\n京A99999\r\n")},
        ExportCase{"GbkToTheTerminal",
                   "session export --status available --encoding gbk --data-dir {dir}", 0,
                   Gbk("京A00001\r\n"), std::nullopt},
        ExportCase{"NoSession", "session export --data-dir /nonexistent/cheyu", 1, "",
                   std::nullopt},
        ExportCase{"UnknownStatus", "session export --status nice --data-dir {dir}", 105, "",
                   std::nullopt}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The folder of the session cannot be written (SQLite cannot make the index of its write-ahead
// log there); the export reads it all the same and changes nothing.
TEST_F(SessionExportTest, ReadsASessionInAReadOnlyFolder) {
  if (getuid() != 0) GTEST_SKIP() << "needs root for a read-only bind mount";
  ReadOnlyFolder readOnly(dir.file().parent_path());
  if (!readOnly.made()) GTEST_SKIP() << "cannot mount here";
  ProgramRun run = RunCli("session export --status available --data-dir '" + dir.path() + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "京A00001\r\n");
}

}  // namespace
}  // namespace cheyu::test
