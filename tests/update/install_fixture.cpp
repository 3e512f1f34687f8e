#include "update/install_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "support/wait_until.h"

namespace cheyu::test {

InstallFixture::InstallFixture() {
  static std::atomic<int> counter{0};
  markerName = "cheyu-update-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
  setenv("CHEYU_PROBE_MARKER", markerName.c_str(), 1);
  WriteFile(runningExe(), "running");
  info.latestVersion = "2.2.0";
  info.packageName = "cheyu";
  info.downloadAddress = "http://127.0.0.1:9/package.zip";
  target.runDirectory = dir.utf8();
  target.executablePath = runningExe();
  target.suffix = "";
}

void InstallFixture::WritePackage(const std::vector<ZipItem>& entries) {
  WriteZip(dir / "cheyu.zip", entries);
  info.packageSha256 = Sha256Hex(ReadFile(dir / "cheyu.zip"));
}

std::string InstallFixture::WaitForProbe() const {
  if (!WaitUntil([&] { return std::filesystem::exists(dir / "probe-started"); },
                 std::chrono::seconds(5), std::chrono::milliseconds(20))) {
    return {};
  }
  return ReadFile(dir / "probe-started");
}

void InstallFixture::Reap(const InstallResult& r) {
  for (long pid : {r.newProcess, r.cleanupProcess}) {
    if (pid > 0) waitpid(static_cast<pid_t>(pid), nullptr, 0);
  }
}

}  // namespace cheyu::test
