#pragma once
// A fresh directory for one test's session.sqlite3, removed at the end.
#include <unistd.h>

#include <filesystem>
#include <string>

namespace cheyu::test {

class SessionDir {
 public:
  SessionDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "cheyu-session-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~SessionDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  SessionDir(const SessionDir&) = delete;
  SessionDir& operator=(const SessionDir&) = delete;

  const std::string& path() const { return path_; }
  std::filesystem::path file() const { return std::filesystem::path(path_) / "session.sqlite3"; }
  // Every file of the directory but the database itself and its two companions.
  std::vector<std::string> OtherFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      std::string name = e.path().filename().string();
      if (name != "session.sqlite3" && name != "session.sqlite3-wal" &&
          name != "session.sqlite3-shm")
        names.push_back(name);
    }
    return names;
  }

 private:
  std::string path_;
};

}  // namespace cheyu::test
