// 导入号码 as the window's click runs it: the rows it appends and the log lines it writes.
#include "app/clicks/list_clicks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/fixed_clock.h"
#include "lists/number_file_fixtures.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// Every lookup answers null, so variables set on the machine that runs the tests cannot change the
// settings.
Settings NoEnvironment() {
  return ReadSettings([](const char*) -> const char* { return nullptr; });
}

struct Imported {
  std::vector<Text> plates;
  std::string log;  // UTF-8
};

// Writes the bytes to a temporary file, imports it into a fresh state and copies out the plates
// and the log. The results are copies because state and folder end with this function.
Imported Import(const std::string& bytes) {
  test::FixedClock clock{test::kMarch7};
  test::FixedLocale locale{true};
  AppState state(NoEnvironment(), clock, locale);
  test::TempDir folder{"cheyu-import"};
  const std::filesystem::path file = folder.path() / "numbers.txt";
  test::WriteFile(file, bytes);
  ImportClick(state, file);
  // The import is finished only when no worker is left; reading the rows earlier could see part of
  // them. EXPECT is used because ASSERT cannot return from a function that has a result.
  EXPECT_TRUE(test::WaitUntil([&] { return state.WorkerCount() == 0; }));
  Imported out;
  for (std::size_t r = 0; r < state.queries().Size(); ++r) {
    out.plates.push_back(state.queries().Plate(r));
    EXPECT_EQ(state.queries().CellText(r, 2), Gbk("由外部导入"));
  }
  out.log = GbkToUtf8(state.log().Contents());
  return out;
}

// The same plates, saved in each of the listed forms, must give equal rows. The log stays empty
// when there is nothing to report.
TEST(ImportClickTest, EveryEditorsFileGivesTheSameRowsWithoutAWord) {
  for (const test::SavedFile& file : test::kSavedFiles) {
    SCOPED_TRACE(file.name);
    Imported imported = Import(test::SavedBytes(file, test::SavedPlates()));
    EXPECT_EQ(imported.plates, test::SavedRows());
    EXPECT_EQ(imported.log, "");
  }
}

// The import goes on in all three cases, and one log line tells what was changed or left out. In
// the first, the empty line keeps its row but is not among the 2 lines counted as not UTF-8. In
// the second, the 13 unread bytes are the NUL itself, "7890" with its CR LF (6) and the last line
// (6 in GBK). In the third, the emoji and the mark in mid-file each become a single "?".
TEST(ImportClickTest, WhatTheFileCouldNotSayIsLogged) {
  const struct {
    const char* what;
    std::string bytes;
    std::vector<Text> plates;
    std::string log;
  } cases[] = {
      {"a UTF-8 mark, then GBK",
       "\xEF\xBB\xBF" + Gbk("京A12345\r\n\r\n京B67890\r\n"),
       {Gbk("京A12345"), "", Gbk("京B67890")},
       "14:05:09 >>> 导入号码：文件以UTF-8标记开头，其中2行不是UTF-8，已按GBK读入\r\n"},
      {"a NUL in line 2",
       Gbk("京A12345\r\n京B6") + std::string(1, '\0') + Gbk("7890\r\n沪C1\r\n"),
       {Gbk("京A12345"), Gbk("京B6")},
       "14:05:09 >>> 导入号码：第2行有NUL字节，读到此为止，其后13字节未读入\r\n"},
      {"bytes that cannot be read and a character GBK lacks",
       "京A12345\r\n京B😀\r\n\xEF\xBB\xBF\r\n",
       {Gbk("京A12345"), Gbk("京B?"), "?"},
       "14:05:09 >>> 导入号码：2行含无法识别的字节或GBK没有的字符，已显示为“?”\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Imported imported = Import(c.bytes);
    EXPECT_EQ(imported.plates, c.plates);
    EXPECT_EQ(imported.log, c.log);
  }
}

}  // namespace
}  // namespace cheyu
