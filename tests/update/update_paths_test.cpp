#include "update/update_paths.h"

#include <gtest/gtest.h>

#include "text/encoding.h"

namespace cheyu {
namespace {

TEST(UpdatePaths, PlainFileNameParts) {
  struct Case {
    const char* utf8;
    bool plain;
  } cases[] = {
      {"cheyu", true}, {"2.2.0", true}, {"澈屿", true},  {"", false},    {".", false},
      {"..", false},   {"...", true},   {"a\\b", false}, {"a/b", false}, {"c:", false},
      {"a?", false},   {"a<", false},   {"a>", false},   {"a*", false},  {"a|b", false},
      {"a\"b", false}, {"v[1]", true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlainFileNamePart(Gbk(c.utf8)), c.plain) << c.utf8;
}

TEST(UpdatePaths, GbkTrailBytesAreNoSeparators) {
  // 乗 is 81 5C in GBK: its second byte is the code of "\".
  Text name = Gbk("乗");
  ASSERT_NE(name.find('\\'), Text::npos);
  EXPECT_TRUE(IsPlainFileNamePart(name));
}

// Both platforms' rules are checked here whatever platform runs the tests; the rule without an
// argument is the one of the running platform.
TEST(UpdatePaths, RenameRules) {
  struct Case {
    PathRules rules;
    const char* target;
    bool allowed;
  } cases[] = {
      {PathRules::kPosix, "/opt/cheyu/old澈屿", true},
      {PathRules::kPosix, "/opt/cheyu/cheyu[2.2.0]", true},
      {PathRules::kPosix, "opt/cheyu/old澈屿", false},  // relative: no fixed place
      {PathRules::kPosix, "C:\\cheyu\\old澈屿.exe", false},
      {PathRules::kPosix, "/opt/cheyu/", false},  // no last component
      {PathRules::kPosix, "/opt/cheyu/a:b", false},
      {PathRules::kPosix, "/opt/cheyu/a*b", false},
      {PathRules::kPosix, "/opt/cheyu/a\"b", false},
      {PathRules::kPosix, "", false},
      {PathRules::kWindows, "C:\\cheyu\\old澈屿.exe", true},
      {PathRules::kWindows, "d:\\程序\\cheyu[2.2.0].exe", true},  // either case of letter
      {PathRules::kWindows, "C:/cheyu/old澈屿.exe", true},        // forward slashes too
      {PathRules::kWindows, "C:\\cheyu\\sub/old澈屿.exe", true},  // last part after either
      {PathRules::kWindows, "/opt/cheyu/old澈屿", false},         // no drive letter
      {PathRules::kWindows, "\\\\server\\share\\old澈屿.exe", false},
      {PathRules::kWindows, "1:\\cheyu\\old澈屿.exe", false},  // a digit is no drive
      {PathRules::kWindows, "C:cheyu.exe", false},             // drive-relative
      {PathRules::kWindows, "cheyu\\old澈屿.exe", false},
      {PathRules::kWindows, "C:\\cheyu\\", false},  // no last component
      {PathRules::kWindows, "C:\\cheyu\\a:b.exe", false},
      {PathRules::kWindows, "C:\\cheyu\\a?b.exe", false},
      {PathRules::kWindows, "C:\\cheyu\\a<b.exe", false},
      {PathRules::kWindows, "C:\\cheyu\\a|b.exe", false},
      {PathRules::kWindows, "C:\\cheyu\\a\"b.exe", false},
      {PathRules::kWindows, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenameRuleAllows(c.target, c.rules), c.allowed)
        << c.target << (c.rules == PathRules::kWindows ? " (Windows)" : " (POSIX)");
    if (c.rules == kThisPlatform) {
      EXPECT_EQ(RenameRuleAllows(c.target), c.allowed) << c.target;
    }
  }
}

TEST(UpdatePaths, FilesOfAnUpdate) {
  struct Case {
    PathRules rules;
    const char* runDirectory;
    const char* packageName;
    const char* suffix;
    UpdatePaths expected;
  } cases[] = {
      {PathRules::kPosix,
       "/r",
       "车屿",
       "",
       {"/r/车屿.zip", "/r/车屿", "/r/车屿[2.2.0]", "/r/old澈屿", "车屿"}},
      {PathRules::kPosix,
       "/r",
       "cheyu",
       ".exe",
       {"/r/cheyu.zip", "/r/cheyu.exe", "/r/cheyu[2.2.0].exe", "/r/old澈屿.exe", "cheyu.exe"}},
      {PathRules::kWindows,
       "C:\\程序",
       "车屿",
       ".exe",
       {"C:\\程序\\车屿.zip", "C:\\程序\\车屿.exe", "C:\\程序\\车屿[2.2.0].exe",
        "C:\\程序\\old澈屿.exe", "车屿.exe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runDirectory + std::string(" ") + c.packageName + c.suffix);
    UpdatePaths p = MakeUpdatePaths(c.runDirectory, Gbk(c.packageName), "2.2.0", c.suffix, c.rules);
    EXPECT_EQ(p.package, c.expected.package);
    EXPECT_EQ(p.unpacked, c.expected.unpacked);
    EXPECT_EQ(p.newExecutable, c.expected.newExecutable);
    EXPECT_EQ(p.oldExecutable, c.expected.oldExecutable);
    EXPECT_EQ(p.unpackedName, c.expected.unpackedName);
    // The file names a Windows update makes pass its own rename rule.
    if (c.rules == PathRules::kWindows) {
      EXPECT_TRUE(RenameRuleAllows(p.newExecutable, c.rules));
      EXPECT_TRUE(RenameRuleAllows(p.oldExecutable, c.rules));
    }
  }
}

}  // namespace
}  // namespace cheyu
