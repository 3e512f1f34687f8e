#pragma once
// ReleaseInfo: what the release source announced at this start, once it has been verified.
#include <cstdint>
#include <string>

#include "text/text.h"
#include "update/program_version.h"

namespace cheyu {

// The version of this program.
inline constexpr const char* kProgramVersion = CHEYU_PROGRAM_VERSION;

struct ReleaseInfo {
  Text latestVersion;         // version text of the newest release
  Text packageName;           // base name of the package and of the executable inside it
  Text downloadAddress;       // where the package is fetched from
  Text noticeText;            // shown in the notice panel
  std::string packageSha256;  // the package's SHA-256, 64 lower-case hex digits
  std::int64_t expires = 0;   // seconds since 1970 (UTC) after which the manifest is refused
};

}  // namespace cheyu
