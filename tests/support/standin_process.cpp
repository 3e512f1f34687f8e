#include "support/standin_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace cheyu::test {

std::string StandinPath() {
  const char* p = std::getenv("CHEYU_STANDIN");
  if (p && *p) return p;
  return CHEYU_STANDIN_PATH;
}

StandinProcess::StandinProcess(std::vector<std::string> args) {
  std::string path = StandinPath();
  args.insert(args.begin(), path);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  int rc = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + path);
  }
  // The first line is "PORT <n>"; the stand-in listens before it prints it.
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  close(out[0]);
  if (std::sscanf(line.c_str(), "PORT %d", &port_) != 1) {
    Stop();
    throw std::runtime_error("stand-in did not start: '" + line + "'");
  }
}

StandinProcess::~StandinProcess() { Stop(); }

std::string StandinProcess::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void StandinProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // A stand-in that does not end within five seconds is killed, so a test never hangs here.
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(10000);
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
}

}  // namespace cheyu::test
