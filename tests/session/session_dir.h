#pragma once
// A fresh directory for one test's session.sqlite3, removed at the end.
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace cheyu::test {

class SessionDir {
 public:
  const std::string& path() const { return path_; }
  std::filesystem::path file() const { return dir_.path() / "session.sqlite3"; }
  // Every file of the directory but the database itself and its two companions.
  std::vector<std::string> OtherFiles() const {
    std::vector<std::string> names;
    for (std::string& name : dir_.Names()) {
      if (name != "session.sqlite3" && name != "session.sqlite3-wal" &&
          name != "session.sqlite3-shm")
        names.push_back(std::move(name));
    }
    return names;
  }

 private:
  TempDir dir_{"cheyu-session"};
  std::string path_ = dir_.utf8();
};

}  // namespace cheyu::test
