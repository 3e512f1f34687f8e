#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace cheyu {

std::string ExecutablePath() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

std::string RunDirectory() {
  auto p = std::filesystem::path(ExecutablePath()).parent_path().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string DataDirectory() {
  std::string run = RunDirectory();
  if (access(run.c_str(), W_OK) == 0) return run + "/data";
  // The environment is set only at start, before any thread, so any thread may read it.
  const char* xdg = std::getenv("XDG_DATA_HOME");  // NOLINT(concurrency-mt-unsafe)
  if (xdg && *xdg) return std::string(xdg) + "/cheyu/data";
  const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
  return std::string(home ? home : "/tmp") + "/.local/share/cheyu/data";
}

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

bool RunsAsRoot() { return geteuid() == 0; }

const char* ExecutableSuffix() { return ""; }

}  // namespace cheyu
