#include "update/release_manifest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "text/encoding.h"
#include "update/release_package.h"

namespace cheyu {
namespace {

using test::Manifest;
using test::ManifestJson;
using test::Signature;

const std::string kSha(64, 'a');

Manifest Sample() {
  Manifest m;
  m.downloadAddress = "https://example.invalid/cheyu.zip";
  m.packageSha256 = kSha;
  m.noticeText = "第一行\n第二行";
  return m;
}

TEST(ReleaseManifest, SignedCurrentManifestYieldsItsFields) {
  auto key = test::MakeSigningKey();
  Manifest m = Sample();
  m.expires = test::NowSeconds() + 60;
  ManifestResult r = ReadManifest(ManifestJson(m, key), key.PublicHex(), test::NowSeconds());
  ASSERT_TRUE(r.info) << GbkToUtf8(r.reason);
  EXPECT_EQ(r.info->latestVersion, "2.2.0");
  EXPECT_EQ(r.info->packageName, "cheyu");
  EXPECT_EQ(r.info->downloadAddress, m.downloadAddress);
  EXPECT_EQ(r.info->noticeText, Gbk("第一行\n第二行"));
  EXPECT_EQ(r.info->packageSha256, kSha);
  EXPECT_EQ(r.info->expires, m.expires);
}

// Edits the signed JSON after signing.
std::string Edit(const std::string& json, const char* field, const nlohmann::json& value) {
  auto doc = nlohmann::ordered_json::parse(json);
  if (value.is_null()) {
    doc.erase(field);
  } else {
    doc[field] = value;
  }
  return doc.dump();
}

TEST(ReleaseManifest, RefusedManifests) {
  auto key = test::MakeSigningKey();
  std::int64_t now = test::NowSeconds();
  std::string good = ManifestJson(Sample(), key);
  Manifest expired = Sample();
  expired.expires = now - 1;
  Manifest upperSha = Sample();
  upperSha.packageSha256 = std::string(64, 'A');
  Manifest lineBreak = Sample();
  lineBreak.latestVersion = "2.2.0\nx";
  struct Case {
    const char* what;
    std::string json;
    std::string keyHex;
    const char* reason;
  } cases[] = {
      {"unsigned", ManifestJson(Sample(), key, Signature::Missing), key.PublicHex(), "未签名"},
      {"empty signature", Edit(good, "signature", ""), key.PublicHex(), "未签名"},
      {"other key", ManifestJson(Sample(), key, Signature::OtherKey), key.PublicHex(), "签名无效"},
      {"short signature", Edit(good, "signature", "abcd"), key.PublicHex(), "签名无效"},
      {"version changed", Edit(good, "latestVersion", "9.9.9"), key.PublicHex(), "签名无效"},
      {"address changed", Edit(good, "downloadAddress", "https://evil.invalid/x.zip"),
       key.PublicHex(), "签名无效"},
      {"digest changed", Edit(good, "packageSha256", std::string(64, 'b')), key.PublicHex(),
       "签名无效"},
      {"notice changed", Edit(good, "noticeText", "x"), key.PublicHex(), "签名无效"},
      {"expiry moved", Edit(good, "expires", now + 999999), key.PublicHex(), "签名无效"},
      {"expired", ManifestJson(expired, key), key.PublicHex(), "已过期"},
      {"no package name", Edit(good, "packageName", nullptr), key.PublicHex(), "不完整"},
      {"no digest", Edit(good, "packageSha256", nullptr), key.PublicHex(), "不完整"},
      {"no expiry", Edit(good, "expires", nullptr), key.PublicHex(), "不完整"},
      {"expiry as text", Edit(good, "expires", "tomorrow"), key.PublicHex(), "不完整"},
      {"upper-case digest", ManifestJson(upperSha, key), key.PublicHex(), "不完整"},
      {"line break in version", ManifestJson(lineBreak, key), key.PublicHex(), "不完整"},
      {"not JSON", "<html>", key.PublicHex(), "格式错误"},
      {"JSON array", "[1]", key.PublicHex(), "格式错误"},
      {"no key", good, "", "公钥"},
      {"malformed key", good, "zz" + key.PublicHex().substr(2), "公钥"},
      {"short key", good, key.PublicHex().substr(2), "公钥"},
  };
  for (const Case& c : cases) {
    ManifestResult r = ReadManifest(c.json, c.keyHex, now);
    EXPECT_FALSE(r.info) << c.what;
    EXPECT_NE(GbkToUtf8(r.reason).find(c.reason), std::string::npos)
        << c.what << ": " << GbkToUtf8(r.reason);
  }
}

}  // namespace
}  // namespace cheyu
