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

TEST(UpdatePaths, RenameRuleOfLinux) {
  struct Case {
    const char* target;
    bool allowed;
  } cases[] = {
      {"/opt/cheyu/old澈屿", true},      {"/opt/cheyu/cheyu[2.2.0]", true},
      {"opt/cheyu/old澈屿", false},                               // relative: no fixed place
      {"C:\\cheyu\\old澈屿.exe", false}, {"/opt/cheyu/", false},  // no last component
      {"/opt/cheyu/a:b", false},         {"/opt/cheyu/a*b", false},
      {"/opt/cheyu/a\"b", false},        {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RenameRuleAllows(c.target), c.allowed) << c.target;
}

TEST(UpdatePaths, FilesOfAnUpdate) {
  UpdatePaths p = MakeUpdatePaths("/r", Gbk("车屿"), "2.2.0", "");
  EXPECT_EQ(p.package, "/r/车屿.zip");
  EXPECT_EQ(p.unpacked, "/r/车屿");
  EXPECT_EQ(p.unpackedName, "车屿");
  EXPECT_EQ(p.newExecutable, "/r/车屿[2.2.0]");
  EXPECT_EQ(p.oldExecutable, "/r/old澈屿");
  UpdatePaths w = MakeUpdatePaths("/r", "cheyu", "2.2.0", ".exe");
  EXPECT_EQ(w.newExecutable, "/r/cheyu[2.2.0].exe");
  EXPECT_EQ(w.oldExecutable, "/r/old澈屿.exe");
}

}  // namespace
}  // namespace cheyu
