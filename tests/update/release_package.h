#pragma once
// Test releases: a key made for the test, release packages (zip files) with any entries, the
// probe executable that records its start, and manifests signed with the test key.
#include <cstdint>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace cheyu::test {

struct SigningKey {
  std::string publicKey;  // 32 bytes
  std::string secretKey;  // 64 bytes
  std::string PublicHex() const;
};
SigningKey MakeSigningKey();

struct ZipItem {
  enum class Kind { File, Directory, Symlink };
  std::string name;  // as stored, unchecked
  std::string data;  // contents, or the link target
  Kind kind = Kind::File;
  unsigned mode = 0644;
};
void WriteZip(const std::string& path, const std::vector<ZipItem>& items);

std::string Sha256Hex(const std::string& bytes);

// The bytes of the probe program: when started it writes "probe-started" beside itself
// (its own path, and "marker=acquired" when it could take the marker named in
// CHEYU_PROBE_MARKER).
std::string ProbeProgram();

struct Manifest {
  std::string latestVersion = "2.2.0";
  std::string packageName = "cheyu";
  std::string downloadAddress;
  std::string noticeText = "公告：新版本";
  std::string packageSha256;
  std::int64_t expires = 0;  // 0: one hour from now
};

enum class Signature { Valid, Missing, OtherKey };
// The manifest's JSON text, signed over the canonical message with `key`.
std::string ManifestJson(const Manifest& m, const SigningKey& key,
                         Signature signature = Signature::Valid);

std::int64_t NowSeconds();

}  // namespace cheyu::test
