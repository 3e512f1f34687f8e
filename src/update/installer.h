#pragma once
// Installing a downloaded release package beside the running executable.
#include <string>

#include "update/package.h"
#include "update/release_info.h"

namespace cheyu {

class InstanceMarker;

struct InstallTarget {
  std::string runDirectory;    // where the package lies and the release goes (no separator)
  std::string executablePath;  // the running executable's file
  std::string suffix;          // the platform's executable suffix
  int readyWaitMs = 1000;      // longest wait for the new copy to become ready
  ZipLimits limits;
};

enum class InstallOutcome {
  Started,         // the new executable runs; the clean-up removes the old one
  PackageRefused,  // the package failed its check: deleted, nothing else changed
  NotStarted,      // installed as far as it went, but the new executable did not start
};

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::NotStarted;
  long newProcess = -1;      // process id of the new copy
  long cleanupProcess = -1;  // process id of the clean-up shell
};

// Checks the package R/packageName.zip against info.packageSha256 and its entries, then:
// renames the running executable to the old name, unpacks into R, renames the unpacked
// executable to its versioned name, deletes the package, releases `marker` (may be null),
// starts the new executable (only when this unpack wrote it) and, when it started and the
// old file exists, the detached clean-up. Renames obey the platform's rename rule and never
// overwrite. When the new copy does not start, the running executable gets its former name
// back. Ending the process is left to the caller.
InstallResult InstallRelease(const ReleaseInfo& info, const InstallTarget& target,
                             InstanceMarker* marker);

}  // namespace cheyu
