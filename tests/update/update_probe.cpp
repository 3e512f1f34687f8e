// The executable inside test release packages: it records that it started, beside itself.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/instance_marker.h"
#include "platform/paths.h"

int main() {
  cheyu::InstanceMarker marker;
  std::string report = cheyu::ExecutablePath() + "\n";
  if (const char* name = std::getenv("CHEYU_PROBE_MARKER")) {
    bool acquired = marker.Acquire(name) == cheyu::InstanceMarker::State::Acquired;
    report += acquired ? "marker=acquired\n" : "marker=refused\n";
  }
  std::string dir = cheyu::RunDirectory();
  {
    std::ofstream out(dir + "/probe-started.part", std::ios::trunc);
    out << report;
  }
  std::filesystem::rename(dir + "/probe-started.part", dir + "/probe-started");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return 0;
}
