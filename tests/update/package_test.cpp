#include "update/package.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "text/encoding.h"
#include "update/release_package.h"

namespace cheyu {
namespace {

using test::ZipItem;
namespace fs = std::filesystem;

TEST(Package, EntriesThatWouldLeaveTheFolderAreRefused) {
  test::TempDir dir;
  using K = ZipItem::Kind;
  struct Case {
    const char* what;
    ZipItem item;
    bool accepted;
  } cases[] = {
      {"plain file", {"cheyu", "x"}, true},
      {"nested file", {"lib/a.txt", "x"}, true},
      {"folder", {"lib/", "", K::Directory, 0755}, true},
      {"dot component", {"./a", "x"}, true},
      {"parent", {"../x", "x"}, false},
      {"parent inside", {"a/../../x", "x"}, false},
      {"parent at the end", {"a/..", "x"}, false},
      {"absolute", {"/x", "x"}, false},
      {"backslash", {"..\\x", "x"}, false},
      {"drive", {"c:x", "x"}, false},
      {"symlink", {"link", "/etc/passwd", K::Symlink, 0777}, false},
      {"the unpack's temporary name", {"a.part~", "x"}, false},
      {"the unpack's temporary name, other case", {"lib/A.Part~", "x"}, false},
  };
  for (const Case& c : cases) {
    std::string zip = dir / "p.zip";
    test::WriteZip(zip, {{"cheyu", "exe"}, c.item});
    EXPECT_EQ(ListPackage(zip, {}).ok, c.accepted) << c.what;
  }
}

// What the unpack says it wrote is on disk: an entry named like the temporary file of another
// entry would be deleted by that entry's unpacking, so such a package is refused whole.
TEST(Package, WhatTheUnpackListsIsOnDisk) {
  test::TempDir dir;
  std::string zip = dir / "p.zip";
  test::WriteZip(zip, {{"a.part~", "first"}, {"a", "second"}});
  fs::create_directory(dir / "run");
  std::vector<std::string> written;
  bool ok = UnpackPackage(zip, dir / "run", {}, &written);
  for (const std::string& name : written)
    EXPECT_TRUE(fs::exists(fs::path(dir / "run") / name)) << name;
  EXPECT_FALSE(ok);
  EXPECT_TRUE(written.empty());
}

TEST(Package, CapsOnEntriesAndSize) {
  test::TempDir dir;
  std::string zip = dir / "p.zip";
  test::WriteZip(zip, {{"a", std::string(1000, 'a')}, {"b", std::string(1000, 'b')}});
  EXPECT_TRUE(ListPackage(zip, {2, 2000}).ok);
  EXPECT_FALSE(ListPackage(zip, {1, 2000}).ok);
  EXPECT_FALSE(ListPackage(zip, {2, 1999}).ok);
  EXPECT_FALSE(UnpackPackage(zip, dir.utf8(), {2, 1999}));
  EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST(Package, CheckWantsTheDigestAndTheExecutable) {
  test::TempDir dir;
  std::string zip = dir / "p.zip";
  test::WriteZip(zip, {{"cheyu", "exe"}, {"readme.txt", "r"}});
  std::string sha = test::Sha256Hex(test::ReadFile(zip));
  EXPECT_EQ(FileSha256(zip), sha);
  EXPECT_TRUE(CheckPackage(zip, sha, "cheyu", {}));
  EXPECT_FALSE(CheckPackage(zip, sha, "other", {}));
  EXPECT_FALSE(CheckPackage(zip, std::string(64, '0'), "cheyu", {}));
  EXPECT_FALSE(CheckPackage(zip, "", "cheyu", {}));
  EXPECT_FALSE(CheckPackage(dir / "missing.zip", sha, "cheyu", {}));
}

TEST(Package, UnpacksNamesAndModes) {
  test::TempDir dir;
  std::string zip = dir / "p.zip";
  std::string gbkName = Gbk("号码.txt");  // a name without the UTF-8 flag, as Windows zips do
  test::WriteZip(
      zip,
      {{"cheyu", "exe", ZipItem::Kind::File, 0755}, {"lib/data.txt", "data"}, {gbkName, "gbk"}});
  fs::create_directory(dir / "run");

  ASSERT_TRUE(UnpackPackage(zip, dir / "run", {}));
  EXPECT_EQ(test::ReadFile(dir / "run/cheyu"), "exe");
  EXPECT_NE(fs::status(dir / "run/cheyu").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(test::ReadFile(dir / "run/lib/data.txt"), "data");
  EXPECT_EQ(test::ReadFile(dir / "run/号码.txt"), "gbk");
}

TEST(Package, ExistingLinksAreNeverFollowed) {
  using K = ZipItem::Kind;
  struct Case {
    const char* what;
    ZipItem item;
    const char* link;      // made in the run folder before unpacking
    const char* pointsTo;  // in the outside folder
    bool unpacked;
    const char* landed;  // where the entry's bytes must be, in the run folder; null: nowhere
  } cases[] = {
      {"link of the final name", {"victim", "new"}, "victim", "keep", true, "victim"},
      {"link beside the final name", {"victim", "new"}, "victim.part~", "keep", true, "victim"},
      {"linked folder of a file", {"lib/keep", "new"}, "lib", "", false, nullptr},
      {"linked folder of a folder",
       {"lib/sub/", "", K::Directory, 0755},
       "lib",
       "",
       false,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    fs::create_directory(dir / "run");
    fs::create_directory(dir / "outside");
    test::WriteFile(dir / "outside/keep", "keep");
    fs::create_symlink(dir / "outside/" + c.pointsTo, dir / "run/" + c.link);
    std::string zip = dir / "p.zip";
    test::WriteZip(zip, {c.item});

    EXPECT_EQ(UnpackPackage(zip, dir / "run", {}), c.unpacked);
    EXPECT_EQ(test::ReadFile(dir / "outside/keep"), "keep");
    EXPECT_FALSE(fs::exists(dir / "outside/sub"));
    if (c.landed) {
      EXPECT_FALSE(fs::is_symlink(dir / "run/" + c.landed));
      EXPECT_EQ(test::ReadFile(dir / "run/" + c.landed), "new");
    }
  }
}

TEST(Package, DamagedArchivesAreRefused) {
  test::TempDir dir;
  std::string zip = dir / "p.zip";
  test::WriteZip(zip, {{"cheyu", std::string(4000, 'x')}});
  std::string bytes = test::ReadFile(zip);
  test::WriteFile(zip, bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(ListPackage(zip, {}).ok);
  test::WriteFile(zip, "not a zip");
  EXPECT_FALSE(ListPackage(zip, {}).ok);
}

}  // namespace
}  // namespace cheyu
