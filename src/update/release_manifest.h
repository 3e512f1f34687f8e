#pragma once
// The signed release manifest: a JSON object answered by the release source.
//
//   { "latestVersion": "2.2.0", "packageName": "cheyu", "downloadAddress": "https://…/p.zip",
//     "noticeText": "…", "packageSha256": "<64 hex>", "expires": 1767225600,
//     "signature": "<128 hex>" }
//
// "signature" is an Ed25519 signature (detached, not Ed25519ph) over the UTF-8 bytes of
//
//   "cheyu-release-1\n" latestVersion "\n" packageName "\n" downloadAddress "\n"
//   packageSha256 "\n" expires "\n" noticeText
//
// with `expires` in decimal without sign or leading zeros, `packageSha256` in lower case.
// Only noticeText may hold line breaks (it comes last), so the message is unambiguous.
// A manifest is used only when every field is present, the signature verifies against the
// release public key and `expires` lies in the future.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "update/release_info.h"

namespace cheyu {

// The manifest fields as the JSON holds them (UTF-8).
struct ManifestFields {
  std::string latestVersion;
  std::string packageName;
  std::string downloadAddress;
  std::string noticeText;
  std::string packageSha256;
  std::int64_t expires = 0;
};

// The bytes the signature covers.
std::string SignedMessage(const ManifestFields& fields);

// The 32-byte key from its 64 hex digits; nothing when the text is not such a key.
std::optional<std::string> ParsePublicKey(std::string_view hex);

struct ManifestResult {
  std::optional<ReleaseInfo> info;  // set only for a complete, signed, current manifest
  Text reason;                      // why not (GBK), for the operation log
};

// Reads and verifies `json` with `publicKeyHex` at `now` (seconds since 1970, UTC).
ManifestResult ReadManifest(std::string_view json, std::string_view publicKeyHex, std::int64_t now);

}  // namespace cheyu
