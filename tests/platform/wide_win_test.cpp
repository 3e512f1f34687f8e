// Windows: the names the program hands to the API are its UTF-8 as it stands, or refused.
#include "platform/wide_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace cheyu {
namespace {

TEST(WideNames, Utf8OrNothing) {
  const struct {
    std::string utf8;
    std::optional<std::wstring> wide;
  } cases[] = {
      {"京A12345.txt", L"京A12345.txt"}, {"", L""},
      {"a\xFF", std::nullopt},           {"\xE4\xBA", std::nullopt},  // cut short
      {"\xC0\xAF", std::nullopt},                                     // an overlong "/"
      {"\xED\xA0\x80", std::nullopt},                                 // a surrogate half
      {"\xBE\xA9.txt", std::nullopt},                                 // 京 in GBK
  };
  for (const auto& c : cases) EXPECT_EQ(Wide(c.utf8), c.wide) << c.utf8;
}

// A name that is not UTF-8 renames nothing, rather than a file under a name with U+FFFD in it.
TEST(WideNames, RenameRefusesANameThatIsNotUtf8) {
  test::TempDir dir;
  test::WriteFile(dir / "a.txt", "x");
  // Built by hand: the standard library throws on such a name.
  EXPECT_FALSE(RenameNoReplace(dir / "a.txt", dir.utf8() + "/b\xFF.txt"));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.txt"});
  EXPECT_TRUE(RenameNoReplace(dir / "a.txt", dir / "京.txt"));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"京.txt"});
}

}  // namespace
}  // namespace cheyu
