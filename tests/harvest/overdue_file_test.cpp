// The day's overdue file: its name, its content and how it is read back.
#include "harvest/overdue_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/file_bytes.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;

TEST(OverdueFile, ReadBackSplitsAtEveryCrLf) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<Text> entries;
  } cases[] = {
      {"lines each ended", "京A1\r\n京A2\r\n"_gbk, {"京A1"_gbk, "京A2"_gbk}},
      {"an empty middle line", "京A1\r\n\r\n京A2\r\n"_gbk, {"京A1"_gbk, "", "京A2"_gbk}},
      {"no final CR LF", "京A1\r\n京A2"_gbk, {"京A1"_gbk, "京A2"_gbk}},
      {"an empty file", "", {}},
      {"one empty line", "\r\n", {""}},
      {"lone CR and LF stay in the entry", "a\rb\nc\r\n", {"a\rb\nc"}},
      {"spaces are kept", " 京A1 \r\n"_gbk, {" 京A1 "_gbk}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseOverdueFile(c.content), c.entries) << c.what;
  }
}

TEST(OverdueFile, EveryEntryIsFollowedByCrLf) {
  EXPECT_EQ(BuildOverdueFile({"京A1"_gbk, "", "京A2"_gbk}), "京A1\r\n\r\n京A2\r\n"_gbk);
  EXPECT_EQ(BuildOverdueFile({}), "");
}

TEST(OverdueFile, OnlyPlainNamePartsReachAPath) {
  Text gbkWithBackslashTrail = "乗"_gbk;  // GBK 81 5C: its second byte is "\"
  ASSERT_EQ(gbkWithBackslashTrail, "\x81\x5C");
  struct Case {
    Text part;
    bool plain;
  } cases[] = {
      {"320100000400", true},
      {"02", true},
      {"南京车管所"_gbk, true},
      {gbkWithBackslashTrail, true},
      {"a b.c-d_e", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../x", false},
      {"..\\x", false},
      {"a/b", false},
      {"C:", false},
      {"a*", false},
      {"a?", false},
      {"a\"b", false},
      {"<a>", false},
      {"a|b", false},
      {"a\tb", false},
      {"a\x7f", false},
      {"a\nb", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPlainFileNamePart(c.part), c.plain) << GbkToUtf8(c.part);
  }
}

TEST(OverdueFile, PathIsDateAuthorityAndPlateType) {
  auto path = OverdueFilePath("/data", "2024-03-07", "320100000400", "02");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, fs::path("/data") / "2024-03-0732010000040002.txt");

  // A value that walks out of the folder never becomes a path.
  for (auto [glbm, hpzl] : {std::pair<Text, Text>{"../../etc/x", "02"},
                            {"..", "02"},
                            {"320100", "../02"},
                            {"", "02"},
                            {"320100", ""}}) {
    EXPECT_FALSE(OverdueFilePath("/data", "2024-03-07", glbm, hpzl)) << glbm << " " << hpzl;
  }
}

TEST(OverdueFile, WrittenWholeAndReadBack) {
  test::TempDir dir{"cheyu-overdue"};
  auto path = OverdueFilePath(dir.utf8(), "2024-03-07", "320100", "02");
  ASSERT_TRUE(path);
  EXPECT_FALSE(ReadOverdueFile(*path));  // not there yet

  OverdueSet set;
  set.Append(std::vector<Text>{"京A1B308"_gbk, "", "京A1B318"_gbk});
  ASSERT_TRUE(WriteOverdueFile(*path, set));
  EXPECT_EQ(test::ReadFile(*path), "京A1B308\r\n\r\n京A1B318\r\n"_gbk);
  EXPECT_EQ(ReadOverdueFile(*path), set.Entries());

  // Written again, the file is replaced, and no temporary file stays beside it.
  set.Clear();
  set.Append("京A9"_gbk);
  ASSERT_TRUE(WriteOverdueFile(*path, set));
  EXPECT_EQ(test::ReadFile(*path), "京A9\r\n"_gbk);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(OverdueFile, UnwritableFolderFailsAndLeavesNothing) {
  test::TempDir dir{"cheyu-overdue"};
  auto path = OverdueFilePath(dir.utf8() + "/missing", "2024-03-07", "320100", "02");
  ASSERT_TRUE(path);
  OverdueSet set;
  set.Append("京A1"_gbk);
  EXPECT_FALSE(WriteOverdueFile(*path, set));
  EXPECT_FALSE(fs::exists(*path));
}

}  // namespace
}  // namespace cheyu
