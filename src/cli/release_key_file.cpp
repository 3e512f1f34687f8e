#include "cli/release_key_file.h"

#include <sodium.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "files/file_io.h"

namespace cheyu {
namespace {

#ifdef _WIN32
// Windows keeps a file's privacy in its access list, not in mode bits, and this check reads
// only mode bits and owners: the key is made and used on a POSIX system (Linux, macOS, WSL,
// the release workflow).
constexpr const char* kNoPosix =
    "the release key file is checked by owner and mode, which this Windows build cannot do; "
    "make and use the key on Linux, macOS, WSL or in the release workflow";
#else
std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}
#endif

}  // namespace

SecretKey::~SecretKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

std::string SecretKey::PublicHex() const {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  crypto_sign_ed25519_sk_to_pk(pk, bytes_.data());
  char hex[sizeof pk * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, pk, sizeof pk);
  return hex;
}

void GenerateSecretKey(SecretKey& key) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  crypto_sign_keypair(pk, key.data());
}

std::string SecretKeyFileText(const SecretKey& key) {
  std::string hex(SecretKey::kBytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(key.view().data()),
                 SecretKey::kBytes);
  hex.back() = '\n';
  return hex;
}

bool CreatePrivateFile(const std::filesystem::path& path, std::string_view bytes,
                       std::string& why) {
#ifdef _WIN32
  (void)path;
  (void)bytes;
  why = kNoPosix;
  return false;
#else
  const std::string name = PathToUtf8(path);
  int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    why = errno == EEXIST ? name + " exists already; a new key never replaces a file"
                          : "cannot create " + name + ": " + std::generic_category().message(errno);
    return false;
  }
  bool ok = fchmod(fd, 0600) == 0;  // whatever the umask
  for (std::string_view rest = bytes; ok && !rest.empty();) {
    ssize_t n = write(fd, rest.data(), rest.size());
    ok = n > 0;
    if (ok) rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    why = "cannot write " + name;
    unlink(name.c_str());
  }
  return ok;
#endif
}

bool ReadSecretKeyFile(const std::filesystem::path& path, SecretKey& key, std::string& why) {
#ifdef _WIN32
  (void)path;
  (void)key;
  why = kNoPosix;
  return false;
#else
  const std::string name = PathToUtf8(path);
  int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    why = errno == ELOOP
              ? "the key file " + name + " is a link; give the file itself"
              : "cannot open the key file " + name + ": " + std::generic_category().message(errno);
    return false;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = "the key file " + name + " is not a plain file";
    return false;
  }
  if (st.st_uid != geteuid()) {
    close(fd);
    why = "the key file " + name + " belongs to another user (uid " + std::to_string(st.st_uid) +
          "), not to you (uid " + std::to_string(geteuid()) +
          "); a release key is read only from your own file";
    return false;
  }
  if ((st.st_mode & 077) != 0) {
    close(fd);
    why = "the key file " + name + " is open to other users (mode " + Octal(st.st_mode) +
          "); make it private first: chmod 600 " + name;
    return false;
  }
  // 128 hex digits and a line break; a little more is read so that a longer file is noticed.
  char text[SecretKey::kBytes * 2 + 16];
  ssize_t n = read(fd, text, sizeof text);
  close(fd);
  std::size_t size = n > 0 ? static_cast<std::size_t>(n) : 0;
  while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r' || text[size - 1] == ' ')) {
    --size;
  }
  std::size_t written = 0;
  const char* end = nullptr;
  bool parsed =
      size == SecretKey::kBytes * 2 &&
      sodium_hex2bin(key.data(), SecretKey::kBytes, text, size, nullptr, &written, &end) == 0 &&
      written == SecretKey::kBytes && end == text + size;
  sodium_memzero(text, sizeof text);
  if (parsed) {
    // The second half is the public key; it must be the one the first half (the seed) gives.
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    SecretKey check;
    crypto_sign_seed_keypair(pk, check.data(), key.data());
    parsed = sodium_memcmp(check.data(), key.data(), SecretKey::kBytes) == 0;
  }
  if (!parsed) {
    why = "the key file " + name + " holds no release secret key (128 hex digits, as " +
          "\"release keygen\" writes it)";
    return false;
  }
  return true;
#endif
}

}  // namespace cheyu
