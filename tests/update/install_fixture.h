#pragma once
// A temporary run directory with a stand-in for the running executable ("cheyu[2.1.3]"),
// the release information of version 2.2.0 and the package the test writes for it.
#include <string>
#include <vector>

#include "update/installer.h"
#include "update/release_package.h"

namespace cheyu::test {

struct InstallFixture {
  InstallFixture();

  TempDir dir{"cheyu-update"};
  std::string markerName;  // unique per fixture; the probe takes it (CHEYU_PROBE_MARKER)
  ReleaseInfo info;        // 2.2.0, package "cheyu"
  InstallTarget target;

  std::string runningExe() const { return dir / "cheyu[2.1.3]"; }
  // Writes R/cheyu.zip and puts its digest into `info`.
  void WritePackage(const std::vector<ZipItem>& entries);
  // What the started probe recorded, or "" when it did not start within five seconds.
  std::string WaitForProbe() const;
  // Waits for the processes the installation started (the clean-up takes three seconds).
  static void Reap(const InstallResult& r);
};

}  // namespace cheyu::test
