#pragma once
// The folder of the number file last imported or exported (UTF-8 path text), where the file
// dialog opens next. Empty until a file has been chosen; a session store may load and save it.
#include <functional>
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
    std::function<void()> changed;
    {
      std::lock_guard lock(mutex_);
      if (folder_ == folder) return;
      folder_ = std::move(folder);
      changed = changed_;
    }
    if (changed) changed();
  }
  // Called (outside the lock, on the thread that set it) whenever the folder changes.
  void OnChange(std::function<void()> changed) {
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
  }

 private:
  mutable std::mutex mutex_;
  std::string folder_;
  std::function<void()> changed_;
};

}  // namespace cheyu
