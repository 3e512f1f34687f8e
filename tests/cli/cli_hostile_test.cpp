// cheyu-cli on files a user should not have to fear: folders, NUL bytes, unreadable bytes,
// lines holding "|", and segment texts far longer than any segment.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/file_bytes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::RunCli;

struct CliHostileTest : ::testing::Test {
  test::TempDir temp{"cheyu-cli-hostile"};
  const fs::path& folder = temp.path();
  std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }
};

// A folder given as the file reads as a file that cannot be read, for every subcommand.
TEST_F(CliHostileTest, AFolderIsAFileThatCannotBeRead) {
  const fs::path dir = folder / "a folder";
  fs::create_directory(dir);
  for (const char* command : {"candidates", "dedupe"}) {
    SCOPED_TRACE(command);
    ProgramRun missing = RunCli(std::string(command) + " " + Quoted(folder / "missing"));
    ProgramRun run = RunCli(std::string(command) + " " + Quoted(dir));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(run.err, "cheyu-cli: cannot read " + dir.string() + "\n");
    EXPECT_EQ(missing.err, "cheyu-cli: cannot read " + (folder / "missing").string() + "\n");
  }
}

// dedupe never writes a file holding less than the user's lines minus the repeats: it refuses
// what it cannot read back whole and otherwise keeps every byte of the lines it keeps.
TEST_F(CliHostileTest, DedupeKeepsEveryLineOrWritesNothing) {
  struct Case {
    const char* what;
    std::string input;
    const char* options;
    int exitCode;
    std::string written;  // the file afterwards
    std::string err;      // the message (a refusal names the line)
  } cases[] = {
      {"a NUL byte", "a\r\nb\0c\r\na\r\n" + std::string(), "", 1, "", "line 2 holds a NUL byte"},
      {"not GBK", "a\r\nb\r\nc\x81\r\n", "", 1, "",
       "line 3 holds a NUL byte or bytes that are not GBK"},
      {"not UTF-8", "a\r\n\xFF\r\n", "--encoding utf8", 1, "",
       "line 2 holds a NUL byte or bytes that are not UTF-8"},
      {"a bar inside the line", Gbk("京A1|x\r\n京A1|y\r\n京A1|x\r\n"), "", 0,
       Gbk("京A1|x\r\n京A1|y\r\n"), "3 numbers, 2 kept"},
      {"UTF-8 beyond GBK", "😀\r\n京A1\r\n😀\r\n", "--encoding utf8", 0, "😀\r\n京A1\r\n",
       "3 numbers, 2 kept"},
      {"a UTF-8 mark, then GBK", "\xEF\xBB\xBF" + Gbk("京A1\r\n京A1\r\n"), "", 1, "",
       "line 1 holds a NUL byte or bytes that are not UTF-8"},
      {"a lone surrogate in UTF-16",
       std::string("\xFF\xFE"
                   "A\0\r\0\n\0\x00\xD8\r\0\n\0",
                   12),
       "", 1, "", "line 2 holds a NUL byte or bytes that are not UTF-16 LE"},
      {"a NUL in UTF-16", std::string("\xFE\xFF\0A\0\n\0\0\0B", 10), "", 1, "",
       "line 2 holds a NUL byte"},
      {"spaces trimmed as an import does",
       "\xE3\x80\x80"
       "京A1 \r\n京A1\r\n",
       "--encoding utf8", 0, "京A1\r\n", "2 numbers, 1 kept"},
  };
  // The NUL case's input: a literal with an embedded NUL.
  cases[0].input = std::string("a\r\nb\0c\r\na\r\n", 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path in = folder / "numbers.txt", out = folder / "out.txt";
    fs::remove(out);
    test::WriteFile(in, c.input);
    ProgramRun run =
        RunCli(std::string("dedupe ") + c.options + " " + Quoted(in) + " -o " + Quoted(out));
    EXPECT_EQ(run.status, c.exitCode);
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    if (c.exitCode == 0) {
      EXPECT_EQ(test::ReadFile(out), c.written);
    } else {
      EXPECT_FALSE(fs::exists(out));
    }
    EXPECT_EQ(test::ReadFile(in), c.input);
  }
}

// A segment text far longer than any segment is refused with a message, not expanded.
TEST_F(CliHostileTest, CandidatesRefuseOverlongSegmentTexts) {
  const fs::path in = folder / "segments.tsv";
  test::WriteFile(in, "A1B300 ~ A1B399\tx\r\n" + std::string(65, '1') + "\ty\r\n");
  ProgramRun run = RunCli("candidates --region 北京-京A " + Quoted(in));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "cheyu-cli: line 2: the segment text has 65 bytes, more than the 64 a segment may "
            "hold\n");
}

}  // namespace
}  // namespace cheyu
