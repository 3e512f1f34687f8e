// Linux: an flock on a lock file in the user's runtime directory. The kernel drops the lock
// when the holder dies, so a killed copy leaves no stale marker behind. Without a runtime
// directory the lock lives in a folder of this user under the temporary folder, which another
// user could otherwise pre-create (and so block this program or leave it unguarded): the
// folder is made with mode 0700, and when a link, a folder or a lock file of another owner is
// found there the lock moves to a private folder under the user's home.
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

// The folder under the user's home that only the user can write to: the fallback when the
// folder under the temporary folder has been planted by someone else, so that a planted folder
// neither blocks this program nor leaves it unguarded.
int OpenHomeFolder(const std::string& name) {
  std::string cache = Env("XDG_CACHE_HOME");
  if (cache.empty()) {
    std::string home = Env("HOME");
    if (home.empty()) return -1;
    cache = home + "/.cache";
    if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  }
  return OpenPrivateFolder(cache + "/" + name);
}

// An open descriptor of the folder that holds the lock, or -1 when there is none to trust.
int OpenLockFolder(const std::string& name) {
  std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return open(runtime.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string tmp = Env("TMPDIR");
  int fd =
      OpenPrivateFolder((tmp.empty() ? "/tmp" : tmp) + "/" + name + "-" + std::to_string(getuid()));
  return fd >= 0 ? fd : OpenHomeFolder(name);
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
  int folder = OpenLockFolder(name);
  if (folder < 0) return State::Unavailable;
  int fd = OpenLockFile(folder, name);
  close(folder);
  // A lock file planted in the temporary folder's copy: the home folder's is the user's own.
  if (fd < 0 && Env("XDG_RUNTIME_DIR").empty() && (folder = OpenHomeFolder(name)) >= 0) {
    fd = OpenLockFile(folder, name);
    close(folder);
  }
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
