#pragma once
// Starts the real cheyu app for a whole-app test (under Xvfb) and talks to its test probe.
#include <chrono>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "support/temp_dir.h"

namespace cheyu::test {

class AppProcess {
 public:
  // `env` is added to the test's environment; the probe folder and box log are set up here.
  // `runtimeDir` is where the single-instance lock lives (one per test, so tests stay apart).
  AppProcess(const std::string& workDir, const std::string& runtimeDir,
             std::map<std::string, std::string> env = {});
  ~AppProcess();
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;

  // True once the main window shows.
  bool WaitReady(std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // Runs a probe command ("dump NAME", "click NAME", …) and waits until it is done.
  bool Command(const std::string& command,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // "dump NAME", then the parsed NAME.json.
  nlohmann::json Dump(const std::string& name);
  // Waits for the process to end; -1 on timeout (then it is killed).
  int WaitExit(std::chrono::milliseconds timeout);
  void Kill(int signal);
  // The message boxes shown so far, one "title|text" a line.
  std::string Boxes() const;

  const std::string& probeDir() const { return probeDir_; }
  int pid() const { return pid_; }

 private:
  std::string probeDir_;
  std::string boxLog_;
  int pid_ = -1;
};

// The app binary (CHEYU_APP, set by CTest) and the artifacts folder for screenshots.
std::string AppPath();
std::string ArtifactsDir();
// A copy of the app in `workDir`/run with an empty data folder beside it, where a test writes
// the session the app finds at start; returns the run folder.
std::filesystem::path CopyOfTheApp(const std::string& workDir);

}  // namespace cheyu::test
