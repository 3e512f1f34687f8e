#pragma once
// A folder made read-only for a while by a read-only bind mount over itself (root only), so that
// even root cannot create, change or remove a file in it.
#include <sys/mount.h>

#include <filesystem>

namespace cheyu::test {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::filesystem::path& dir) : dir_(dir) {
    const char* d = dir_.c_str();
    if (mount(d, d, nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    made_ = mount(nullptr, d, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyFolder() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // False where this process may not mount (not root, or in a restricted container).
  bool made() const { return made_; }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
  bool made_ = false;
};

}  // namespace cheyu::test
