#pragma once
// ReleaseCheck: the second start-up check. It obtains the signed release manifest and, when it
// names another version than this program's, tells the user and runs the update window.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "update/release_info.h"
#include "update/release_port.h"
#include "update/transfer.h"

namespace cheyu {

struct ReleaseCheckSettings {
  Text releaseUrl;           // where the manifest is fetched; empty: not configured
  std::string publicKeyHex;  // the release public keys (64 hex digits each, comma-separated)
  std::string caBundle;      // an extra CA file for TLS, or empty
  TransferLimits limits;
  std::function<std::int64_t()> now;  // seconds since 1970 (UTC); the system clock when empty
};

using ReleaseLog = std::function<void(const Text& line)>;

// Fetches and verifies the manifest; on any failure writes one line to `log` and yields
// nothing.
std::optional<ReleaseInfo> ObtainReleaseInfo(const ReleaseCheckSettings& settings,
                                             const ReleaseLog& log);

enum class ReleaseDecision {
  GoOn,        // no update: start-up goes on to the main window
  EndProgram,  // an update ran (or was abandoned): end without opening the main window
};

struct ReleaseCheckResult {
  ReleaseDecision decision = ReleaseDecision::GoOn;
  ReleaseInfo info;  // empty when no verified manifest was obtained
};

// The whole check. Without a verified manifest, or with the version "2.1.3" byte for byte,
// it goes on. Any other version shows the notice and the update window, then ends the
// program; so does a version or package name that is no plain file-name part (then without
// notice or download). Builds without the self-update only obtain the information.
ReleaseCheckResult ReleaseCheck(const ReleaseCheckSettings& settings, const ReleaseLog& log,
                                ReleasePort& prompt);

// False in builds made with CHEYU_WITH_UPDATE off (distribution packages): then no update is
// ever offered.
bool SelfUpdateBuilt();

}  // namespace cheyu
