#pragma once
// The folder of the number file last imported or exported (UTF-8 path text), where the file
// dialog opens next. Empty until a file has been chosen; a session store may load and save it.
#include <mutex>
#include <string>

namespace cheyu {

class NumberFileFolder {
 public:
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return folder_;
  }
  void Set(std::string folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
  }

 private:
  mutable std::mutex mutex_;
  std::string folder_;
};

}  // namespace cheyu
