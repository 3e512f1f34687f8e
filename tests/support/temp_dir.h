#pragma once
// A fresh folder under the system's temporary folder for one test, removed with its contents
// when the test ends.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cheyu::test {

class TempDir {
 public:
  // The folder's name starts with `prefix`; a random part keeps tests run at once apart.
  explicit TempDir(std::string_view prefix = "cheyu-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder, and an entry in it, as UTF-8 text.
  std::string utf8() const;
  std::string operator/(std::string_view name) const;
  // Every file and folder below it, sorted.
  std::vector<std::filesystem::path> Files() const;
  // The names of the entries right in it, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

// A fresh folder that stays after the test (whole-app tests keep it for their screenshots and
// logs); its path as UTF-8 text.
std::string MakeTempDir(std::string_view prefix);

}  // namespace cheyu::test
