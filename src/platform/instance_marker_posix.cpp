// Linux: an flock on a lock file in one folder of the user's own: the runtime directory when the
// session has one, else a folder of this user in the user's cache folder. The kernel drops the
// lock when the holder dies, so a killed copy leaves no stale marker behind. The place never
// depends on what another user may have made in a shared folder such as /tmp: a copy that went
// elsewhere because of a planted file would run beside one that did not, both on one session.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/instance_marker.h"

namespace cheyu {
namespace {

// An open descriptor of `folder` when it is a real folder of this user (made with mode 0700 when
// missing, set back to 0700 when open to others), else -1.
int OpenPrivateFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      ((st.st_mode & 077) != 0 && fchmod(fd, 0700) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string Env(const char* name) {
  // The environment is set only at start, before any thread, so any thread may read it.
  const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
  return value && *value ? value : "";
}

// The folder that holds the lock (and the running copy's wake-up socket); empty when the user
// has neither a runtime directory nor a home.
std::string LockFolderPath(const std::string& name) {
  std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return runtime;
  std::string cache = Env("XDG_CACHE_HOME");
  if (cache.empty()) {
    std::string home = Env("HOME");
    if (home.empty()) return {};
    cache = home + "/.cache";
  }
  return cache + "/" + name;
}

// An open descriptor of the folder that holds the lock, or -1 when there is none to trust.
int OpenLockFolder(const std::string& path) {
  if (path.empty()) return -1;
  if (!Env("XDG_RUNTIME_DIR").empty()) {
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  // The cache folder itself may be missing in a fresh home.
  std::string cache = path.substr(0, path.rfind('/'));
  if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  return OpenPrivateFolder(path);
}

// The lock file in `folder`: a plain file of this user, never reached through a link.
int OpenLockFile(int folder, const std::string& name) {
  int fd =
      openat(folder, (name + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

InstanceMarker::~InstanceMarker() {
  if (!keepToProcessEnd_) Release();
}

InstanceMarker::State InstanceMarker::Acquire(const std::string& name) {
  Release();
  folder_ = LockFolderPath(name);
  int folder = OpenLockFolder(folder_);
  if (folder < 0) return State::Unavailable;
  int fd = OpenLockFile(folder, name);
  close(folder);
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
