#include "update/release_package.h"

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace cheyu::test {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

std::string SigningKey::PublicHex() const { return Hex(publicKey); }

SigningKey MakeSigningKey() {
  Check(sodium_init() >= 0, "sodium_init");
  SigningKey k;
  k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
  k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
  crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                      reinterpret_cast<unsigned char*>(k.secretKey.data()));
  return k;
}

void WriteZip(const std::string& path, const std::vector<ZipItem>& items) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  Check(zip != nullptr, "zip_open");
  for (const ZipItem& item : items) {
    zip_int64_t index = -1;
    unsigned type = 0100000;
    if (item.kind == ZipItem::Kind::Directory) {
      index = zip_dir_add(zip, item.name.c_str(), ZIP_FL_ENC_RAW);
      type = 0040000;
    } else {
      // libzip keeps the buffer until the archive is written.
      zip_source_t* src = zip_source_buffer(zip, item.data.data(), item.data.size(), 0);
      index = zip_file_add(zip, item.name.c_str(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
      if (item.kind == ZipItem::Kind::Symlink) type = 0120000;
    }
    Check(index >= 0, "zip add");
    Check(zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                           (type | item.mode) << 16) == 0,
          "zip attributes");
  }
  Check(zip_close(zip) == 0, "zip_close");
}

std::string Sha256Hex(const std::string& bytes) {
  std::string digest(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()),
                     reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return Hex(digest);
}

std::string ProbeProgram() { return ReadFile(CHEYU_UPDATE_PROBE); }

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string ManifestJson(const Manifest& m, const SigningKey& key, Signature signature) {
  std::int64_t expires = m.expires ? m.expires : NowSeconds() + 3600;
  // The canonical message, written out here on its own so that the test catches a change of
  // the format in the program.
  std::string message = "cheyu-release-1\n" + m.latestVersion + "\n" + m.packageName + "\n" +
                        m.downloadAddress + "\n" + m.packageSha256 + "\n" +
                        std::to_string(expires) + "\n" + m.noticeText;
  nlohmann::ordered_json doc;
  doc["latestVersion"] = m.latestVersion;
  doc["packageName"] = m.packageName;
  doc["downloadAddress"] = m.downloadAddress;
  doc["noticeText"] = m.noticeText;
  doc["packageSha256"] = m.packageSha256;
  doc["expires"] = expires;
  if (signature != Signature::Missing) {
    SigningKey signer = signature == Signature::OtherKey ? MakeSigningKey() : key;
    std::string sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(signer.secretKey.data()));
    doc["signature"] = Hex(sig);
  }
  return doc.dump();
}

}  // namespace cheyu::test
