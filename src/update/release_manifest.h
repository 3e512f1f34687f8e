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
// A manifest is used only when every field is present, the signature verifies against a
// release public key and `expires` lies in the future.
//
// The release public key setting may hold several keys, comma-separated: while the publisher
// moves to a new key, builds carry both, and a manifest signed with either is accepted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The keys of a comma-separated list of such keys (spaces around each allowed); nothing when
// the list is empty or any entry is not a key, so that a mistyped key is noticed, not skipped.
std::optional<std::vector<std::string>> ParsePublicKeys(std::string_view list);

// What kept a manifest from being used.
enum class ManifestFault { None, NoKey, Malformed, Incomplete, Unsigned, BadSignature, Expired };

struct ManifestResult {
  std::optional<ReleaseInfo> info;  // set only for a complete, signed, current manifest
  Text reason;                      // why not (GBK), for the operation log
  ManifestFault fault = ManifestFault::None;
};

// Reads and verifies `json` with the key list `publicKeysHex` at `now` (seconds since 1970,
// UTC): accepted when the signature verifies against any of the keys.
ManifestResult ReadManifest(std::string_view json, std::string_view publicKeysHex,
                            std::int64_t now);

// The manifest's JSON text, signed with the 64-byte Ed25519 secret key `secretKey`; empty when
// a text is not UTF-8 or the key has the wrong size.
std::string SignedManifestJson(const ManifestFields& fields, std::string_view secretKey);

}  // namespace cheyu
