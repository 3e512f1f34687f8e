#include "update/release_manifest.h"

#include <sodium.h>

#include <nlohmann/json.hpp>

#include "text/encoding.h"

namespace cheyu {
namespace {

bool IsLowerHex(std::string_view s, size_t digits) {
  if (s.size() != digits) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::optional<std::string> HexBytes(std::string_view hex, size_t bytes) {
  if (hex.size() != bytes * 2) return std::nullopt;
  std::string out(bytes, '\0');
  size_t written = 0;
  const char* end = nullptr;
  if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), bytes, hex.data(), hex.size(),
                     nullptr, &written, &end) != 0 ||
      written != bytes || end != hex.data() + hex.size()) {
    return std::nullopt;
  }
  return out;
}

ManifestResult Refused(ManifestFault fault, const char* why) {
  return {std::nullopt, Gbk(why), fault};
}

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string SignedMessage(const ManifestFields& f) {
  return "cheyu-release-1\n" + f.latestVersion + "\n" + f.packageName + "\n" + f.downloadAddress +
         "\n" + f.packageSha256 + "\n" + std::to_string(f.expires) + "\n" + f.noticeText;
}

std::optional<std::string> ParsePublicKey(std::string_view hex) {
  return HexBytes(hex, crypto_sign_PUBLICKEYBYTES);
}

std::optional<std::vector<std::string>> ParsePublicKeys(std::string_view list) {
  std::vector<std::string> keys;
  while (true) {
    size_t comma = list.find(',');
    std::optional<std::string> key = ParsePublicKey(TrimSpaces(list.substr(0, comma)));
    if (!key) return std::nullopt;
    keys.push_back(std::move(*key));
    if (comma == std::string_view::npos) return keys;
    list.remove_prefix(comma + 1);
  }
}

ManifestResult ReadManifest(std::string_view json, std::string_view publicKeysHex,
                            std::int64_t now) {
  if (sodium_init() < 0) return Refused(ManifestFault::NoKey, "更新检查：签名校验不可用");
  std::optional<std::vector<std::string>> keys = ParsePublicKeys(publicKeysHex);
  if (!keys) return Refused(ManifestFault::NoKey, "更新检查：未配置有效的发布公钥，不安装更新");

  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    return Refused(ManifestFault::Malformed, "更新检查：版本信息格式错误");
  }

  ManifestFields f;
  auto text = [&](const char* name, std::string& into, bool lineBreaksAllowed) {
    auto it = doc.find(name);
    if (it == doc.end() || !it->is_string()) return false;
    into = it->get<std::string>();
    return lineBreaksAllowed || into.find_first_of("\r\n") == std::string::npos;
  };
  auto expires = doc.find("expires");
  if (!text("latestVersion", f.latestVersion, false) ||
      !text("packageName", f.packageName, false) ||
      !text("downloadAddress", f.downloadAddress, false) ||
      !text("noticeText", f.noticeText, true) || !text("packageSha256", f.packageSha256, false) ||
      expires == doc.end() || !expires->is_number_integer() || !IsLowerHex(f.packageSha256, 64)) {
    return Refused(ManifestFault::Incomplete, "更新检查：版本信息不完整");
  }
  f.expires = expires->get<std::int64_t>();

  auto sigField = doc.find("signature");
  if (sigField == doc.end() || !sigField->is_string() || sigField->get<std::string>().empty()) {
    return Refused(ManifestFault::Unsigned, "更新检查：版本信息未签名，不安装更新");
  }
  std::optional<std::string> sig = HexBytes(sigField->get<std::string>(), crypto_sign_BYTES);
  std::string message = SignedMessage(f);
  bool verified = false;
  for (const std::string& key : *keys) {
    verified = verified ||
               (sig && crypto_sign_verify_detached(
                           reinterpret_cast<const unsigned char*>(sig->data()),
                           reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                           reinterpret_cast<const unsigned char*>(key.data())) == 0);
  }
  if (!verified) {
    return Refused(ManifestFault::BadSignature, "更新检查：版本信息签名无效，不安装更新");
  }
  if (f.expires <= now) {
    return Refused(ManifestFault::Expired, "更新检查：版本信息已过期，不安装更新");
  }

  ReleaseInfo info;
  info.latestVersion = Utf8ToGbk(f.latestVersion);
  info.packageName = Utf8ToGbk(f.packageName);
  info.downloadAddress = Utf8ToGbk(f.downloadAddress);
  info.noticeText = Utf8ToGbk(f.noticeText);
  info.packageSha256 = f.packageSha256;
  info.expires = f.expires;
  return {std::move(info), {}, ManifestFault::None};
}

std::string SignedManifestJson(const ManifestFields& f, std::string_view secretKey) {
  if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES) return {};
  std::string message = SignedMessage(f);
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                       message.size(), reinterpret_cast<const unsigned char*>(secretKey.data()));
  char sigHex[crypto_sign_BYTES * 2 + 1];
  sodium_bin2hex(sigHex, sizeof sigHex, sig, sizeof sig);
  // The fields in the order the format above shows them, the signature last.
  nlohmann::ordered_json doc;
  doc["latestVersion"] = f.latestVersion;
  doc["packageName"] = f.packageName;
  doc["downloadAddress"] = f.downloadAddress;
  doc["noticeText"] = f.noticeText;
  doc["packageSha256"] = f.packageSha256;
  doc["expires"] = f.expires;
  doc["signature"] = sigHex;
  try {
    return doc.dump(2) + "\n";
  } catch (const nlohmann::json::type_error&) {
    return {};  // a text that is not UTF-8
  }
}

}  // namespace cheyu
