// cheyu-cli candidates and dedupe: the built program on a fixture file, its output compared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "lists/number_file_fixtures.h"
#include "support/file_bytes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::RunCli;

// The 17 rows A1B300 ~ A1B399 gives with the default digit groups, as the query list holds
// them, in UTF-8.
std::string RowsOfA1B3() {
  const int values[] = {1308, 1318, 1328, 1338, 1358, 1368, 1369, 1380, 1381,
                        1382, 1383, 1385, 1386, 1387, 1388, 1389, 1398};
  std::string out;
  int id = 0;
  for (int v : values) {
    std::string d = std::to_string(v);
    out += std::to_string(++id) + "\t京A" + d[0] + "B" + d.substr(1) + "\t2020-05-01\n";
  }
  return out;
}

struct CliCase {
  const char* name;
  std::string input;      // the fixture file {in}
  std::string arguments;  // {in} and {out} stand for the two files
  int exitCode;
  std::string out;                    // standard output
  std::optional<std::string> target;  // content of {out} afterwards
  bool targetIsInput = false;         // … or of {in}, rewritten in place
};

class CliTest : public testing::TestWithParam<CliCase> {};

TEST_P(CliTest, PrintsOrWritesTheRows) {
  const CliCase& c = GetParam();
  test::TempDir folder{"cheyu-cli-test"};
  const fs::path in = folder.path() / "in.txt", out = folder.path() / "out.txt";
  std::ofstream(in, std::ios::binary) << c.input;
  std::string arguments = c.arguments;
  for (auto [token, path] : {std::pair{"{in}", in}, std::pair{"{out}", out}}) {
    for (std::size_t at; (at = arguments.find(token)) != std::string::npos;) {
      arguments.replace(at, std::string_view(token).size(), "'" + path.string() + "'");
    }
  }
  ProgramRun run = RunCli(arguments);
  EXPECT_EQ(run.status, c.exitCode);
  EXPECT_EQ(run.out, c.out);
  if (c.target) {
    EXPECT_EQ(test::ReadFile(c.targetIsInput ? in : out), *c.target);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliTest,
    testing::Values(
        // Five characters before " ~" and a missing space add nothing; CR LF line ends are read.
        CliCase{"CandidatesSkipMalformedSegmentLines",
                "A1B300 ~ A1B399\t2020-05-01\r\nA1230 ~ A1239\tx\nA12300~A12399\ty\n",
                "candidates --region 北京-京A {in}", 0, RowsOfA1B3(), std::nullopt},
        CliCase{"CandidatesGbkWithoutRegion", Gbk("A8A8A8 ~ A8A8B9\t投放\n"),
                "candidates --encoding gbk --include 888 --exclude 4 {in}", 0,
                "1\tA8A8A8\t" + Gbk("投放") + "\n", std::nullopt},
        CliCase{"CandidatesPattern", "A1B300 ~ A1B399\t2020-05-01\n",
                "candidates --region 北京-京A --pattern 'XXAAB，尾号9' {in}", 0,
                "1\t京A1B338\t2020-05-01\n2\t京A1B369\t2020-05-01\n"
                "3\t京A1B389\t2020-05-01\n",
                std::nullopt},
        CliCase{"CandidatesPatternRefused", "A1B300 ~ A1B399\t2020-05-01\n",
                "candidates --pattern XXAABBC {in}", 2, "", std::nullopt},
        // Typed as an input method types: read as the plain forms above.
        CliCase{"CandidatesTypedFullWidth", "A1B300 ~ A1B399\t2020-05-01\n",
                "candidates --region 北京-京A --include '８，６８、６９　' --exclude '４；３７, ' "
                "--pattern 'ＸＸＡＡＢ；尾号９ ' {in}",
                0,
                "1\t京A1B338\t2020-05-01\n2\t京A1B369\t2020-05-01\n"
                "3\t京A1B389\t2020-05-01\n",
                std::nullopt},
        CliCase{"CandidatesDigitGroupRefused", "A1B300 ~ A1B399\t2020-05-01\n",
                "candidates --include 8a {in}", 2, "", std::nullopt},
        CliCase{"CandidatesUnreadableFile", "", "candidates /nonexistent/segments.tsv", 1, "",
                std::nullopt},
        // Trimmed lines compared; the empty line is a number of its own; first occurrence kept.
        CliCase{"DedupeToOutput", Gbk("京A12345\r\n　京A12345 \r\n京B67890\r\n\r\n京B67890\r\n"),
                "dedupe {in} -o {out}", 0, "", Gbk("京A12345\r\n京B67890\r\n\r\n")},
        CliCase{"DedupeInPlace", "a\r\nb\r\na\r\n", "dedupe {in}", 0, "", "a\r\nb\r\n", true},
        CliCase{"DedupeUtf8", "京A1\r\n京A1\r\n", "dedupe --encoding utf8 {in} -o {out}", 0, "",
                "京A1\r\n"},
        CliCase{"DedupeUnreadableFile", "", "dedupe /nonexistent/numbers.txt", 1, "",
                std::nullopt}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Every line the filter cannot use and a region without "-" are named on stderr; the rows that
// can be used are still printed.
TEST(CliWarningsTest, NamesLinesItCannotRead) {
  fs::path in = fs::temp_directory_path() / ("cheyu_cli_warn_" + std::to_string(getpid()));
  std::ofstream(in, std::ios::binary) << "A1B300 ~ A1B399\t2020-05-01\nA1B300 A1B399\n"
                                      << "A12300~A12399\ty\r\n\nA1B300 ~\t\n";
  ProgramRun run = RunCli("candidates --region 京A '" + in.string() + "'");
  fs::remove(in);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "cheyu-cli: region \"京A\" has no \"-\": plates get no prefix\n"
            "cheyu-cli: line 2: not \"segment<TAB>time\"\n"
            "cheyu-cli: line 3: segment without \" ~\", no candidates\n");
  ProgramRun refused = RunCli("candidates --pattern XXAABBC /dev/null");
  EXPECT_EQ(refused.err, "cheyu-cli: 号码规律“XXAABBC”有7位，号牌字母后只有5位（新能源6位）\n");
  ProgramRun group = RunCli("candidates --exclude '4,3 7' /dev/null");
  EXPECT_EQ(group.err,
            "cheyu-cli: 不包含“3 7”的第2个字符“ ”无法识别：包含与不包含只能填数字，用逗号分隔\n");
}

// dedupe reads a file as the import does, whatever editor saved it, and writes the lines it
// keeps back in the file's own encoding, behind its own mark, with CR LF.
TEST(CliDedupeTest, EveryEditorsFileLosesItsRepeatsOnly) {
  std::vector<test::NumberLine> lines = test::SavedPlates();
  for (auto repeat : {NUMBER_LINE("京A12345"), NUMBER_LINE("粤B6789C"), NUMBER_LINE("")}) {
    lines.push_back(repeat);
  }
  const std::vector<test::NumberLine> kept = {NUMBER_LINE("京A12345"), NUMBER_LINE(""),
                                              NUMBER_LINE("粤B6789C"), NUMBER_LINE("沪C1D2E")};
  test::TempDir folder{"cheyu-cli-dedupe"};
  for (const test::SavedFile& file : test::kSavedFiles) {
    SCOPED_TRACE(file.name);
    const fs::path in = folder.path() / file.name, out = folder.path() / "out.txt";
    test::WriteFile(in, test::SavedBytes(file, lines));
    ProgramRun run = RunCli("dedupe '" + in.string() + "' -o '" + out.string() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "7 numbers, 4 kept\n");
    test::SavedFile written = file;
    written.crLf = true;
    EXPECT_EQ(test::ReadFile(out), test::SavedBytes(written, kept));
  }
}

}  // namespace
}  // namespace cheyu
