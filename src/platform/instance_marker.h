#pragma once
// The marker a running copy holds so that a second copy in the same session can see it.
#include <string>

namespace cheyu {

class InstanceMarker {
 public:
  enum class State { Acquired, HeldByOther, Unavailable };

  InstanceMarker() = default;
  ~InstanceMarker();
  InstanceMarker(const InstanceMarker&) = delete;
  InstanceMarker& operator=(const InstanceMarker&) = delete;

  // Looks for the marker `name` (UTF-8) and takes it when no copy holds it.
  State Acquire(const std::string& name);
  // Gives the marker up (the self-update does this before it starts the new copy).
  void Release();
  bool Held() const;
  // The folder of this user that holds the marker (UTF-8), where a running copy can also be
  // reached; empty when the marker is not a file (Windows) or there is no such folder.
  const std::string& Folder() const { return folder_; }
  // From now on only the end of the process (or Release) gives the marker up, not this
  // object's end: the clean-up after main still belongs to this copy.
  void KeepToProcessEnd() { keepToProcessEnd_ = true; }

 private:
  bool keepToProcessEnd_ = false;
  std::string folder_;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace cheyu
