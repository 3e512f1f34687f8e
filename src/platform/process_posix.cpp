// Linux: posix_spawn in a new session, with every inherited descriptor above stderr closed so
// that neither the new copy nor the clean-up shell keeps this process's sockets or files.
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace cheyu {
namespace {

long Spawn(const std::string& path, std::vector<std::string> args, bool quiet) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  // glibc reports a failed exec as the result of posix_spawn itself.
  int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? static_cast<long>(pid) : -1;
}

}  // namespace

long StartProgram(const std::string& path, int /*readyWaitMs*/) {
  // There is no "ready for input" signal for a Linux process: a successful exec is the
  // readiness we can know, so nothing is waited for beyond it.
  return Spawn(path, {path}, false);
}

long StartDetachedCleanup(const std::string& oldPath) {
  return Spawn("/bin/sh", {"sh", "-c", "sleep 3; rm -f -- \"$1\"", "sh", oldPath}, true);
}

// The window system lets the running copy raise its own window.
void AllowOtherProcessToComeForward() {}

bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1 /*NOREPLACE*/) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // File systems without RENAME_NOREPLACE: a hard link fails when the target exists.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  if (unlink(from.c_str()) != 0) {
    unlink(to.c_str());
    return false;
  }
  return true;
}

}  // namespace cheyu
