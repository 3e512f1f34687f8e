#include "update/release_check.h"

#include <gtest/gtest.h>

#include "support/standin_process.h"
#include "text/encoding.h"
#include "update/release_package.h"

namespace cheyu {
namespace {

using test::Manifest;
using test::Signature;

struct RecordingPrompt : ReleasePort {
  std::vector<std::string> boxes;    // "title|text" in UTF-8
  std::vector<std::string> windows;  // latestVersion of each update window
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override {
    boxes.push_back(GbkToUtf8(title) + "|" + GbkToUtf8(text) +
                    (icon == MessageIcon::Information ? "" : "|not information"));
  }
  void RunUpdateWindow(const ReleaseInfo& info) override { windows.push_back(info.latestVersion); }
};

struct ReleaseSource {
  test::TempDir dir;
  test::SigningKey key = test::MakeSigningKey();
  test::StandinProcess standin{{"--role", "release", "--release-manifest", dir / "release.json"}};

  void Publish(const Manifest& m, Signature s = Signature::Valid) {
    test::WriteFile(dir / "release.json", test::ManifestJson(m, key, s));
  }
  ReleaseCheckSettings Settings() const {
    ReleaseCheckSettings s;
    s.releaseUrl = standin.base() + "/release.json";
    s.publicKeyHex = key.PublicHex();
    return s;
  }
};

Manifest WithVersion(const char* version) {
  Manifest m;
  m.latestVersion = version;
  m.packageSha256 = std::string(64, 'c');
  m.downloadAddress = "http://127.0.0.1:9/package.zip";
  return m;
}

TEST(ReleaseCheck, OnlyTheVersionOfThisProgramGoesOnToTheMainWindow) {
  if (!SelfUpdateBuilt()) GTEST_SKIP() << "built without the self-update";
  ReleaseSource source;
  struct Case {
    const char* version;
    const char* packageName;
    bool box;
  } cases[] = {
      {"2.1.3", "cheyu", false}, {"2.1.2", "cheyu", true},   // older releases install too
      {"9.9.9", "cheyu", true},  {"2.1.3 ", "cheyu", true},  // byte for byte
      {"", "cheyu", false},  // differs, but is no file-name part: abandoned
      {"3.0.0", "a/b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Manifest m = WithVersion(c.version);
    m.packageName = c.packageName;
    source.Publish(m);
    RecordingPrompt prompt;
    std::vector<Text> log;
    ReleaseCheckResult r = ReleaseCheck(
        source.Settings(), [&](const Text& t) { log.push_back(t); }, prompt);
    bool goesOn = std::string(c.version) == "2.1.3";
    EXPECT_EQ(r.decision, goesOn ? ReleaseDecision::GoOn : ReleaseDecision::EndProgram);
    EXPECT_EQ(r.info.noticeText, Gbk("公告：新版本"));
    EXPECT_TRUE(log.empty());
    if (c.box) {
      EXPECT_EQ(prompt.boxes, std::vector<std::string>{
                                  "温馨提示：|当前版本需要更新,我们将会为您自动更新！请稍后..."});
      EXPECT_EQ(prompt.windows, std::vector<std::string>{c.version});
    } else {
      EXPECT_TRUE(prompt.boxes.empty());
      EXPECT_TRUE(prompt.windows.empty());
    }
  }
}

TEST(ReleaseCheck, WithoutVerifiedInformationStartUpGoesOnWithALogLine) {
  ReleaseSource source;
  Manifest expired = WithVersion("9.9.9");
  expired.expires = test::NowSeconds() - 10;
  Manifest incomplete = WithVersion("9.9.9");
  incomplete.packageSha256 = "";
  test::StandinProcess stopped({"--role", "release"});
  std::string unreachable = stopped.base() + "/release.json";
  stopped.Stop();

  struct Case {
    const char* what;
    std::function<void(ReleaseCheckSettings&)> arrange;
    const char* logged;
  } cases[] = {
      {"unsigned", [&](auto&) { source.Publish(WithVersion("9.9.9"), Signature::Missing); },
       "未签名"},
      {"wrong key", [&](auto&) { source.Publish(WithVersion("9.9.9"), Signature::OtherKey); },
       "签名无效"},
      {"expired", [&](auto&) { source.Publish(expired); }, "已过期"},
      {"incomplete", [&](auto&) { source.Publish(incomplete); }, "不完整"},
      {"unreachable", [&](auto& s) { s.releaseUrl = unreachable; }, "无法获取"},
      {"not found", [&](auto& s) { s.releaseUrl = source.standin.base() + "/missing.json"; },
       "无法获取"},
      {"not configured", [&](auto& s) { s.releaseUrl.clear(); }, "未配置版本信息地址"},
      {"no key", [&](auto& s) { s.publicKeyHex.clear(); }, "公钥"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    source.Publish(WithVersion("9.9.9"));
    ReleaseCheckSettings settings = source.Settings();
    c.arrange(settings);
    RecordingPrompt prompt;
    std::vector<std::string> log;
    ReleaseCheckResult r = ReleaseCheck(
        settings, [&](const Text& t) { log.push_back(GbkToUtf8(t)); }, prompt);
    EXPECT_EQ(r.decision, ReleaseDecision::GoOn);
    EXPECT_TRUE(r.info.latestVersion.empty());
    EXPECT_TRUE(r.info.noticeText.empty());
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_TRUE(prompt.windows.empty());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(c.logged), std::string::npos) << log[0];
  }
}

}  // namespace
}  // namespace cheyu
