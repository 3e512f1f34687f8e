#pragma once
// The release package: its digest, the check of its entries and unpacking it safely.
#include <cstdint>
#include <string>
#include <vector>

namespace cheyu {

// Caps that keep a hostile archive from filling the disk.
struct ZipLimits {
  std::uint64_t maxEntries = 10000;
  std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;  // unpacked, all entries together
};

// The SHA-256 of a file, 64 lower-case hex digits; empty when it cannot be read.
std::string FileSha256(const std::string& path);

struct ZipEntry {
  std::uint64_t index = 0;
  std::string name;  // UTF-8, "/"-separated, relative
  bool directory = false;
  bool executable = false;  // Unix mode bits with an x
  std::uint64_t size = 0;
};

struct PackageListing {
  bool ok = false;
  std::vector<ZipEntry> entries;
  std::string why;  // for the log when not ok
};

// The entries of the archive, when it opens cleanly (consistency checked), stays within
// `limits` and every entry is a plain file or folder whose name stays inside the target
// folder: not empty, no leading "/", no "\\", ":" or NUL, no ".." component, no symlink.
// Names ending in ".part~" (in any case) are refused: the unpack writes each file there first.
// Names are read raw: valid UTF-8 stays, anything else is taken as GBK.
PackageListing ListPackage(const std::string& zipPath, const ZipLimits& limits);

// Checks the package before anything is changed: its SHA-256 is `sha256`, ListPackage
// accepts it and it holds the file `requiredEntry` at its top level.
bool CheckPackage(const std::string& zipPath, const std::string& sha256,
                  const std::string& requiredEntry, const ZipLimits& limits);

// Unpacks every entry into `directory` (native UTF-8 path without trailing separator).
// Each file is written beside its final name and then renamed over it, so an existing
// link of that name is replaced, never followed; an entry below an existing linked folder is
// not written. False when anything failed. `written`, when given, receives the names of the
// files this call wrote.
bool UnpackPackage(const std::string& zipPath, const std::string& directory,
                   const ZipLimits& limits, std::vector<std::string>* written = nullptr);

}  // namespace cheyu
