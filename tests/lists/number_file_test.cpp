#include "lists/number_file.h"

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;

struct RecordingMessages : MessagePort {
  struct Shown {
    Text text, title;
    MessageIcon icon;
  };
  std::vector<Shown> shown;
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override {
    shown.push_back({text, title, icon});
  }
};

struct ParseCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

class ParseNumberLinesTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberLinesTest, CutsAtCrLf) {
  EXPECT_EQ(ParseNumberLines(GetParam().bytes),
            std::vector<Text>(GetParam().lines.begin(), GetParam().lines.end()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseNumberLinesTest,
    testing::Values(ParseCase{"EmptyLineCounts",
                              Gbk("京A12345\r\n\r\n京B67890\r\n"),
                              {Gbk("京A12345"), "", Gbk("京B67890")}},
                    ParseCase{"FullWidthSpaceTrimmed", Gbk("　京A12345 \r\n"), {Gbk("京A12345")}},
                    ParseCase{"LoneLfEndsALine", "a\nb\n", {"a", "b"}},
                    ParseCase{"MixedLineEnds", "a\r\nb\nc", {"a", "b", "c"}},
                    ParseCase{"LastPieceWithoutCrLf", "a\r\nb", {"a", "b"}},
                    ParseCase{"TrailingEmptyPieceDropped", "a\r\n", {"a"}},
                    ParseCase{"StopsAtNul", std::string("a\r\nb\0c\r\n", 8), {"a", "b"}},
                    ParseCase{"LoneCrKept", "a\rb\r\n", {"a\rb"}}, ParseCase{"Empty", "", {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(ImportNumberFileTest, AppendsRowsNumberedFromTheirIndex) {
  test::TempDir folder{"cheyu-lists"};
  fs::path file = folder.path() / "in.txt";
  test::WriteFile(file, Gbk("京A12345\r\n\r\n京B67890\r\n"));
  QueryList list;
  std::optional<NumberFileReading> reading = ImportNumberFile(file, list);
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->plates, (std::vector<Text>{Gbk("京A12345"), "", Gbk("京B67890")}));
  ASSERT_EQ(list.Size(), 3u);
  for (std::size_t r = 0; r < 3; ++r) {
    EXPECT_EQ(list.CellText(r, 0), std::to_string(r));
    EXPECT_EQ(list.CellText(r, 2), Gbk("由外部导入"));
  }
  EXPECT_EQ(list.Plate(1), "");
  ASSERT_TRUE(ImportNumberFile(file, list));  // a second import doubles the rows
  EXPECT_EQ(list.Size(), 6u);
  EXPECT_EQ(list.CellText(3, 0), "3");
  EXPECT_FALSE(ImportNumberFile(folder.path() / "missing.txt", list));
  EXPECT_EQ(list.Size(), 6u);
}

TEST(ExportPathTest, AppendsTxtUnlessPresent) {
  EXPECT_EQ(ExportPath("list"), fs::path("list.txt"));
  EXPECT_EQ(ExportPath("a.txt.bak"), fs::path("a.txt.bak"));
  EXPECT_EQ(ExportPath("A.TXT"), fs::path("A.TXT.txt"));
  EXPECT_EQ(ExportPath("b.txt"), fs::path("b.txt"));
}

// Rows: 0 never queried, 1 available (ticked), 2 occupied, 3 overdue (blue, status None),
// 4 failed (ticked).
void FillAfterRun(QueryList& list) {
  list.Append(std::vector<Text>{"p0", "p1", "p2", "p3", "p4"}, "d", RowNumbering::OneBased);
  list.SetStatus(1, RowStatus::Available);
  list.SetStatus(2, RowStatus::Occupied);
  list.SetCellColour(3, 1, 0, kColourOverdue);
  list.SetNote(4, Gbk("Err.失败"));
  list.SetChecked(1, true);
  list.SetChecked(4, true);
}

TEST(BuildExportTextTest, SelectsByStatusOrTick) {
  QueryList list;
  FillAfterRun(list);
  EXPECT_EQ(BuildExportText(list, ExportSelection::Failed), "p0\r\np3\r\np4\r\n");
  EXPECT_EQ(BuildExportText(list, ExportSelection::Available), "p1\r\n");
  EXPECT_EQ(BuildExportText(list, ExportSelection::Ticked), "p1\r\np4\r\n");
  QueryList answered;
  answered.Append(std::vector<Text>{"x"}, "d", RowNumbering::OneBased);
  answered.SetStatus(0, RowStatus::Occupied);
  EXPECT_EQ(BuildExportText(answered, ExportSelection::Failed), "");
}

TEST(ExportNumbersTest, WritesFileAndNamesTheFileWritten) {
  test::TempDir folder{"cheyu-lists"};
  QueryList list;
  FillAfterRun(list);
  RecordingMessages messages;
  fs::path chosen = folder.path() / "list";
  test::WriteFile(folder.path() / "list.txt", "old content that is longer\r\n");
  ExportNumbers(list, ExportSelection::Available, chosen, messages);
  EXPECT_EQ(ReadWholeFile(folder.path() / "list.txt"), Bytes("p1\r\n"));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            Gbk("已导出到>") + Utf8ToGbk(PathToUtf8(folder.path() / "list.txt")));
  EXPECT_EQ(messages.shown[0].title, Gbk("温馨提示："));
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Information);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"list.txt"}));  // no temporary left

  QueryList empty;
  ExportNumbers(empty, ExportSelection::Ticked, folder.path() / "e.txt", messages);
  EXPECT_EQ(ReadWholeFile(folder.path() / "e.txt"), Bytes());
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].text,
            Gbk("已导出到>") + Utf8ToGbk(PathToUtf8(folder.path() / "e.txt")));
}

// Tests run as root, so a read-only folder would not stop the write: the failures are made by a
// folder that is a regular file and by a folder standing where the file should be.
TEST(ExportNumbersTest, FailedWriteShowsErrorAndLeavesNoFile) {
  test::TempDir folder{"cheyu-lists"};
  test::WriteFile(folder.path() / "plain", "x");
  fs::create_directory(folder.path() / "taken.txt");
  QueryList list;
  FillAfterRun(list);
  for (fs::path chosen : {folder.path() / "plain" / "out", folder.path() / "taken"}) {
    SCOPED_TRACE(chosen);
    RecordingMessages messages;
    ExportNumbers(list, ExportSelection::Failed, chosen, messages);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messages.shown[0].text,
              Gbk("导出失败，无法写入文件>") + Utf8ToGbk(PathToUtf8(ExportPath(chosen))));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"plain", "taken.txt"}));
    EXPECT_TRUE(fs::is_directory(folder.path() / "taken.txt"));
  }
}

TEST(WriteFileAtomicallyTest, ReplacesWholeContent) {
  test::TempDir folder{"cheyu-lists"};
  fs::path file = folder.path() / "f.txt";
  ASSERT_TRUE(WriteFileAtomically(file, "first, long"));
  ASSERT_TRUE(WriteFileAtomically(file, "2nd"));
  EXPECT_EQ(ReadWholeFile(file), Bytes("2nd"));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"f.txt"}));
}

}  // namespace
}  // namespace cheyu
