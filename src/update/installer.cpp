#include "update/installer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/instance_marker.h"
#include "platform/process.h"
#include "update/native_path.h"
#include "update/update_paths.h"

namespace cheyu {
namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(NativePath(path), ec));
}

void Remove(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(NativePath(path), ec);
}

bool RenameByRule(const std::string& from, const std::string& to) {
  return RenameRuleAllows(to) && RenameNoReplace(from, to);
}

}  // namespace

InstallResult InstallRelease(const ReleaseInfo& info, const InstallTarget& target,
                             InstanceMarker* marker) {
  InstallResult result;
  UpdatePaths paths =
      MakeUpdatePaths(target.runDirectory, info.packageName, info.latestVersion, target.suffix);
  // Names that are no plain file-name part never become a path, not even one to delete.
  if (!IsPlainFileNamePart(info.packageName) || !IsPlainFileNamePart(info.latestVersion)) {
    return {InstallOutcome::PackageRefused};
  }
  if (!CheckPackage(paths.package, info.packageSha256, paths.unpackedName, target.limits)) {
    Remove(paths.package);
    return {InstallOutcome::PackageRefused};
  }

  // A failed step is skipped and the sequence goes on, as far as it can.
  bool oldRenamed = RenameByRule(target.executablePath, paths.oldExecutable);
  std::vector<std::string> unpacked;
  UnpackPackage(paths.package, target.runDirectory, target.limits, &unpacked);
  // Only the executable just unpacked from the checked package goes on, never an older file
  // that happens to bear its name or the versioned one.
  bool fresh = std::find(unpacked.begin(), unpacked.end(), paths.unpackedName) != unpacked.end();
#ifndef _WIN32
  if (fresh) {
    std::error_code ec;
    std::filesystem::permissions(NativePath(paths.unpacked),
                                 std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add, ec);
  }
#endif
  bool newRenamed = fresh && RenameByRule(paths.unpacked, paths.newExecutable);
  Remove(paths.package);
  if (marker) marker->Release();

  if (newRenamed) result.newProcess = StartProgram(paths.newExecutable, target.readyWaitMs);
  if (result.newProcess > 0) {
    result.outcome = InstallOutcome::Started;
    if (Exists(paths.oldExecutable)) {
      result.cleanupProcess = StartDetachedCleanup(paths.oldExecutable);
    }
  } else if (oldRenamed) {
    // The program stays usable under its former name.
    RenameNoReplace(paths.oldExecutable, target.executablePath);
  }
  return result;
}

}  // namespace cheyu
