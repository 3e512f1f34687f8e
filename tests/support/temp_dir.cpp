#include "support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>

#include "files/file_io.h"

namespace cheyu::test {
namespace fs = std::filesystem;

namespace {

// create_directory reports whether it made the folder, so a name taken by another process is
// never shared: the next try draws a new name.
fs::path CreateFreshFolder(std::string_view prefix) {
  static std::atomic<unsigned> counter{0};
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = std::string(prefix) + "-" + std::to_string(random() % 1000000000u) + "-" +
                       std::to_string(counter++);
    fs::path folder = fs::temp_directory_path() / PathFromUtf8(name);
    if (fs::create_directory(folder)) return folder;
  }
  throw std::runtime_error("cannot make a temporary folder");
}

}  // namespace

TempDir::TempDir(std::string_view prefix) : path_(CreateFreshFolder(prefix)) {}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string TempDir::utf8() const { return PathToUtf8(path_); }

std::string TempDir::operator/(std::string_view name) const {
  return PathToUtf8(path_ / PathFromUtf8(name));
}

std::vector<fs::path> TempDir::Files() const {
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(path_)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> TempDir::Names() const {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path_))
    names.push_back(PathToUtf8(e.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

std::string MakeTempDir(std::string_view prefix) { return PathToUtf8(CreateFreshFolder(prefix)); }

}  // namespace cheyu::test
