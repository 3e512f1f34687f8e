#pragma once
// The publisher's secret signing key and its file: 128 hex digits (the 64-byte Ed25519 secret
// key) and a line break. The file is created private (mode 0600, never over an existing file)
// and read only while it is the user's own and open to no one else, as ssh treats its keys.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cheyu {

// A secret key in memory, wiped when it goes.
class SecretKey {
 public:
  static constexpr std::size_t kBytes = 64;
  SecretKey() = default;
  ~SecretKey();
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;

  unsigned char* data() { return bytes_.data(); }
  std::string_view view() const {
    return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
  }
  // The 64 hex digits of the public key that belongs to it.
  std::string PublicHex() const;

 private:
  std::array<unsigned char, kBytes> bytes_{};
};

// Creates the file `path` with `bytes`, readable and writable by the user alone; fails when
// anything of that name exists already. `why` says what failed.
bool CreatePrivateFile(const std::filesystem::path& path, std::string_view bytes, std::string& why);

// Fills `key` with a new key pair's secret key.
void GenerateSecretKey(SecretKey& key);

// The key file's text for `key`.
std::string SecretKeyFileText(const SecretKey& key);

// Reads the key file at `path` into `key`. Refused, with `why`, when the file is a link or no
// plain file, belongs to another user, is open to others (group or world bits set) or does not
// hold a secret key.
bool ReadSecretKeyFile(const std::filesystem::path& path, SecretKey& key, std::string& why);

}  // namespace cheyu
