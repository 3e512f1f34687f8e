#include "support/app_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/file_bytes.h"

extern char** environ;

namespace cheyu::test {
namespace fs = std::filesystem;

std::string AppPath() {
  const char* p = std::getenv("CHEYU_APP");
  if (p && *p) return p;
#ifdef CHEYU_APP_PATH
  return CHEYU_APP_PATH;
#else
  throw std::runtime_error("the app is not built (CHEYU_BUILD_GUI is off)");
#endif
}

fs::path CopyOfTheApp(const std::string& workDir) {
  const fs::path run = fs::path(workDir) / "run";
  fs::create_directories(run / "data");
  fs::copy_file(AppPath(), run / "cheyu");
  return run;
}

std::string ArtifactsDir() {
  const char* p = std::getenv("CHEYU_ARTIFACTS");
  std::string dir = p && *p ? p : CHEYU_ARTIFACTS_DIR;
  fs::create_directories(dir);
  return dir;
}

AppProcess::AppProcess(const std::string& workDir, const std::string& runtimeDir,
                       std::map<std::string, std::string> env) {
  probeDir_ = workDir + "/probe";
  boxLog_ = workDir + "/boxes.txt";
  fs::create_directories(probeDir_);
  fs::create_directories(runtimeDir);
  fs::permissions(runtimeDir, fs::perms::owner_all, fs::perm_options::replace);
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  all["CHEYU_TEST_PROBE_DIR"] = probeDir_;
  all["CHEYU_TEST_BOX_LOG"] = boxLog_;
  all["XDG_RUNTIME_DIR"] = runtimeDir;
  // The browser's profile and caches are the test's own too, so apps can run side by side.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
    all[name] = (fs::path(workDir) / "xdg" / name).string();
  }
  // Qt WebEngine refuses to start as root with its sandbox; only the tests run it so.
  if (geteuid() == 0) all.try_emplace("QTWEBENGINE_DISABLE_SANDBOX", "1");
  for (auto& [k, v] : env) all[k] = v;
  std::vector<std::string> strings;
  for (auto& [k, v] : all) strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string path = AppPath();
#ifdef CHEYU_APP_PATH
  if (fs::path(path) == fs::path(CHEYU_APP_PATH)) {
    // The built app gets a copy of its own, so that its data folder beside it (with the session
    // store) starts empty and no test sees what an earlier run left. A test that runs a copy
    // already keeps it.
    fs::path own = fs::path(workDir) / "run" / "cheyu";
    std::error_code ec;
    fs::create_directories(own.parent_path(), ec);
    fs::create_hard_link(path, own, ec);
    if (ec) fs::copy_file(path, own, fs::copy_options::overwrite_existing, ec);
    if (!ec) path = own.string();
  }
#endif
  char* argv[] = {path.data(), nullptr};
  if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    throw std::runtime_error("cannot start " + path);
  }
}

AppProcess::~AppProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool AppProcess::WaitReady(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(probeDir_ + "/ready")) return true;
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool AppProcess::Command(const std::string& command, std::chrono::milliseconds timeout) {
  fs::remove(probeDir_ + "/done");
  {
    std::ofstream tmp(probeDir_ + "/command.tmp");
    tmp << command;
  }
  fs::rename(probeDir_ + "/command.tmp", probeDir_ + "/command");
  auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (fs::exists(probeDir_ + "/done")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

nlohmann::json AppProcess::Dump(const std::string& name) {
  if (!Command("dump " + name)) return {};
  std::ifstream in(probeDir_ + "/" + name + ".json");
  return nlohmann::json::parse(in, nullptr, false);
}

int AppProcess::WaitExit(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return -1;
}

void AppProcess::Kill(int sig) {
  if (pid_ > 0) {
    kill(pid_, sig);
    if (sig == SIGKILL) {
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
}

std::string AppProcess::Boxes() const { return ReadFile(boxLog_); }

}  // namespace cheyu::test
