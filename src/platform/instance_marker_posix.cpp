// Linux: an flock on a lock file in the user's runtime directory. The kernel drops the lock
// when the holder dies, so a killed copy leaves no stale marker behind.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/instance_marker.h"

namespace cheyu {
namespace {

std::string LockPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime) return std::string(runtime) + "/" + name + ".lock";
  return "/tmp/" + name + "-" + std::to_string(getuid()) + ".lock";
}

}  // namespace

InstanceMarker::~InstanceMarker() { Release(); }

InstanceMarker::State InstanceMarker::Acquire(const std::string& name) {
  Release();
  int fd = open(LockPath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return State::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? State::HeldByOther : State::Unavailable;
  }
  fd_ = fd;
  return State::Acquired;
}

void InstanceMarker::Release() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

bool InstanceMarker::Held() const { return fd_ >= 0; }

}  // namespace cheyu
