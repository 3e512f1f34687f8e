// cheyu-cli release keygen, sign and verify, run as a program, and what the program's own
// update check and installer make of a release signed that way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/run_program.h"
#include "support/standin_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "text/encoding.h"
#include "update/install_fixture.h"
#include "update/release_check.h"
#include "update/release_manifest.h"
#include "update/release_package.h"
#include "update/transfer.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;
using test::ProgramRun;
using test::RunCli;
using test::ZipItem;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// A path that stat cannot read gives 0, which no mode expected here equals. stat follows links, so
// for a link this is the mode of its target.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A publisher's folder: a key made by keygen and a package with the probe as its executable,
// served by the stand-in release source at /release.json and /package.zip.
struct Publisher {
  test::TempDir dir{"cheyu-release"};
  std::string publicKey;  // as keygen printed it
  std::unique_ptr<test::StandinProcess> source;

  Publisher() {
    ProgramRun keygen = RunCli("release keygen --out " + Quoted(dir / "keys"));
    EXPECT_EQ(keygen.status, 0) << keygen.err;
    publicKey = keygen.out.substr(0, keygen.out.find('\n'));
    WritePackage({{"cheyu", test::ProbeProgram(), ZipItem::Kind::File, 0755},
                  {"lang/zh.qm", "translations"}});
    source = std::make_unique<test::StandinProcess>(
        std::vector<std::string>{"--role", "release", "--release-manifest", dir / "release.json",
                                 "--release-package", dir / "cheyu-linux.zip"});
  }
  std::string key() const { return dir / "keys/release.key"; }
  std::string package() const { return dir / "cheyu-linux.zip"; }
  std::string manifest() const { return dir / "release.json"; }
  void WritePackage(const std::vector<ZipItem>& items) const { test::WriteZip(package(), items); }

  // "release sign" with `extra` arguments; version 2.2.0 of the Linux package at the
  // stand-in's address where `extra` gives none of these.
  ProgramRun Sign(const std::string& extra = "") const {
    std::string arguments = "release sign --key " + Quoted(key()) + " --package " +
                            Quoted(package()) + " -o " + Quoted(manifest()) + " " + extra;
    for (auto [option, value] : {std::pair<std::string, std::string>{"--version", "2.2.0"},
                                 {"--platform", "linux"},
                                 {"--url", source->base() + "/package.zip"}}) {
      // A default is added only if its option name occurs nowhere in `extra`. With "--version
      // 2.1.9 --previous 2.2.0" the version stays 2.1.9 while platform and url are filled in. The
      // search is over plain text, so an option name inside a notice would also suppress its
      // default.
      if (extra.find(option) == std::string::npos) arguments += " " + option + " " + value;
    }
    return RunCli(arguments);
  }
  // `keys` is quoted since a list may hold a space after its comma, as "old, new" does in the key
  // change test.
  ProgramRun Verify(const std::string& keys, const std::string& extra = "") const {
    return RunCli("release verify --platform linux --pubkey " + Quoted(keys) + " " +
                  Quoted(manifest()) + " " + extra);
  }
  // The program's update check against the stand-in, with the key setting `keys`; the one
  // log line it wrote, when it refused.
  std::optional<ReleaseInfo> Check(const std::string& keys, std::string* logged = nullptr) const {
    ReleaseCheckSettings settings;
    settings.releaseUrl = source->base() + "/release.json";
    settings.publicKeyHex = keys;
    // Log lines arrive in GBK and are converted so that tests can search them for the UTF-8
    // literals of this source. They are appended, so a caller wanting one check's lines passes a
    // fresh string.
    return ObtainReleaseInfo(settings, [&](const Text& line) {
      if (logged) *logged += GbkToUtf8(line);
    });
  }
};

TEST(ReleaseKeygen, WritesAPrivateKeyFileOnceAndPrintsOnlyThePublicKey) {
  test::TempDir dir;
  const std::string keys = dir / "keys";
  ProgramRun made = RunCli("release keygen --out " + Quoted(keys));
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string secret = test::ReadFile(keys + "/release.key");
  EXPECT_EQ(ModeOf(keys + "/release.key"), 0600u);
  ASSERT_EQ(secret.size(), 129u);  // 128 hex digits and a line break
  // The public key is the one the configuration takes: 64 hex digits, the file's content.
  EXPECT_EQ(made.out.size(), 65u);
  // The 65 characters are 64 digits and the line break; the break is cut off before parsing.
  EXPECT_TRUE(ParsePublicKeys(made.out.substr(0, 64)));
  EXPECT_EQ(test::ReadFile(keys + "/release.pub"), made.out);
  // Neither output holds any part of the secret half (the first 64 digits, the seed).
  const std::string seed = secret.substr(0, 64);
  for (const std::string& output : {made.out, made.err}) {
    // Searching the four aligned pieces at 0, 16, 32 and 48 also finds a partial leak: a run of 31
    // or more seed digits contains at least one whole piece, wherever it begins.
    for (std::size_t at = 0; at + 16 <= seed.size(); at += 16) {
      EXPECT_EQ(output.find(seed.substr(at, 16)), std::string::npos);
    }
  }

  // A second run into the same folder must fail and leave both files byte for byte. A replaced key
  // could no longer sign for builds that list the old public key.
  ProgramRun again = RunCli("release keygen --out " + Quoted(keys));
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("exists already"), std::string::npos) << again.err;
  EXPECT_EQ(test::ReadFile(keys + "/release.key"), secret);
  EXPECT_EQ(test::ReadFile(keys + "/release.pub"), made.out);
}

TEST(ReleasePublishing, ASignedPackageIsServedAcceptedByTheUpdateCheckAndInstalled) {
  Publisher p;
  ProgramRun sign = p.Sign("--previous 2.1.3 --notice '公告：新版本 2.2.0' --expires-days 7");
  ASSERT_EQ(sign.status, 0) << sign.err;
  ProgramRun verify = p.Verify(p.publicKey, "--package " + Quoted(p.package()));
  EXPECT_EQ(verify.status, 0) << verify.err;
  EXPECT_NE(verify.out.find("package hash matches"), std::string::npos) << verify.out;

  std::string logged;
  std::optional<ReleaseInfo> info = p.Check(p.publicKey, &logged);
  ASSERT_TRUE(info) << logged;
  EXPECT_EQ(info->latestVersion, "2.2.0");
  EXPECT_EQ(info->packageName, "cheyu");
  EXPECT_EQ(info->downloadAddress, p.source->base() + "/package.zip");
  EXPECT_EQ(info->noticeText, Gbk("公告：新版本 2.2.0"));
  EXPECT_EQ(info->packageSha256, test::Sha256Hex(test::ReadFile(p.package())));
  const std::int64_t week = 7 * 86400;
  // The expiry was computed when sign ran, some moments before this line, so up to 60 seconds of
  // difference are accepted in either direction.
  EXPECT_LE(std::abs(info->expires - (test::NowSeconds() + week)), 60);

  // The update window's download, then the installation, as the program runs them.
  test::InstallFixture f;
  // Atomic so that the callback may set it from another thread while WaitUntil polls it.
  std::atomic<bool> finished{false};
  {
    // The flag latches: once kDownloadFinished has come, a later event of another kind cannot
    // clear it. The block ends the Download's life before InstallRelease works on the file.
    // InstallRelease gets no argument for the zip, so the name cheyu.zip, packageName plus ".zip",
    // matters.
    Download download(
        {info->downloadAddress, f.dir / "cheyu.zip", "", {}},
        [&](int kind, std::int64_t) { finished = finished || kind == kDownloadFinished; });
    ASSERT_TRUE(test::WaitUntil([&] { return finished.load(); }));
  }
  InstallResult installed = InstallRelease(*info, f.target, nullptr);
  // Fatal, because the next line waits for a probe that would not be running after any other
  // outcome.
  ASSERT_EQ(installed.outcome, InstallOutcome::Started);
  // The version is part of the installed executable's name, cheyu[2.2.0], which is why sign
  // insists on a version that can be part of a plain file name.
  EXPECT_EQ(f.WaitForProbe(), f.dir / "cheyu[2.2.0]" + "\nmarker=acquired\n");
  EXPECT_EQ(test::ReadFile(f.dir / "lang/zh.qm"), "translations");
  test::InstallFixture::Reap(installed);
}

TEST(ReleasePublishing, AManifestChangedAfterSigningIsRefusedByVerifyAndTheUpdateCheck) {
  Publisher p;
  ASSERT_EQ(p.Sign("--notice 'first notice'").status, 0);
  const nlohmann::json signedDoc = nlohmann::json::parse(test::ReadFile(p.manifest()));
  // The new expiry is a day later than the signed one, so that case cannot be refused for having
  // expired; the signature is all that is left to fail.
  struct Case {
    const char* field;
    nlohmann::json value;
  } cases[] = {
      {"latestVersion", "2.2.1"},
      {"packageName", "cheyu2"},
      {"downloadAddress", "http://127.0.0.1:9/other.zip"},
      {"noticeText", "first notice!"},
      {"packageSha256", test::Sha256Hex("another package")},
      {"expires", signedDoc["expires"].get<std::int64_t>() + 86400},
      // Another first digit (a signature of random keys may itself begin with "0").
      {"signature", (signedDoc["signature"].get<std::string>()[0] == '0' ? "1" : "0") +
                        signedDoc["signature"].get<std::string>().substr(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Starting again from signedDoc keeps each round to a single changed field; changes carried
    // over would let an earlier field cause the refusal.
    nlohmann::json doc = signedDoc;
    // Guards the table itself: a value equal to the signed one would change nothing and the
    // manifest would rightly verify.
    ASSERT_NE(doc[c.field], c.value);
    doc[c.field] = c.value;
    test::WriteFile(p.manifest(), doc.dump());
    ProgramRun verify = p.Verify(p.publicKey);
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.err.find("signature does not verify"), std::string::npos) << verify.err;
    std::string logged;
    EXPECT_FALSE(p.Check(p.publicKey, &logged));
    EXPECT_NE(logged.find("签名无效"), std::string::npos) << logged;
  }
}

TEST(ReleasePublishing, APackageChangedAfterSigningIsRefusedByVerifyAndTheInstaller) {
  Publisher p;
  ASSERT_EQ(p.Sign().status, 0);
  // Taken before the package changes, so info holds the hash of the package that was signed.
  std::optional<ReleaseInfo> info = p.Check(p.publicKey);
  ASSERT_TRUE(info);
  // The manifest is left alone and its signature still holds; only the package hash can give the
  // change away.
  p.WritePackage({{"cheyu", test::ProbeProgram() + "changed", ZipItem::Kind::File, 0755}});

  ProgramRun verify = p.Verify(p.publicKey, "--package " + Quoted(p.package()));
  EXPECT_EQ(verify.status, 1);
  EXPECT_NE(verify.err.find("package hash"), std::string::npos) << verify.err;
  test::InstallFixture f;
  // Takes the place of the download, under the name the update would have given the file.
  fs::copy_file(p.package(), f.dir / "cheyu.zip");
  InstallResult installed = InstallRelease(*info, f.target, nullptr);
  EXPECT_EQ(installed.outcome, InstallOutcome::PackageRefused);
  // The refusal has to come before anything is unpacked: the running executable keeps its content
  // and no new cheyu appears beside it.
  EXPECT_EQ(test::ReadFile(f.runningExe()), "running");
  EXPECT_FALSE(fs::exists(f.dir / "cheyu"));
}

TEST(ReleasePublishing, VerifyNamesWhatFails) {
  Publisher p;
  ASSERT_EQ(p.Sign().status, 0);
  const nlohmann::json signedDoc = nlohmann::json::parse(test::ReadFile(p.manifest()));
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> change;
    const char* named;
  } cases[] = {
      {"no signature", [](nlohmann::json& d) { d.erase("signature"); }, "not signed"},
      {"no version", [](nlohmann::json& d) { d.erase("latestVersion"); }, "missing"},
      {"not an object", [](nlohmann::json& d) { d = nlohmann::json::array(); }, "not a JSON"},
  };
  // Erasing latestVersion also breaks the signature, so expecting "missing" there requires the
  // more exact reason to be the one reported.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    nlohmann::json doc = signedDoc;
    c.change(doc);
    test::WriteFile(p.manifest(), doc.dump());
    ProgramRun verify = p.Verify(p.publicKey);
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.err.find(c.named), std::string::npos) << verify.err;
  }
}

TEST(ReleaseSign, RefusesWhatTheUpdateWouldNotInstall) {
  // The smallest package sign accepts for Linux: one executable named cheyu. Cases about versions,
  // expiry and address use it unchanged so that the package cannot be what is refused. Versions
  // are ordered part by part as numbers: 2.10.0 follows 2.9.3 because 10 is more than 9, although
  // as text it would come first.
  const std::vector<ZipItem> good{{"cheyu", "program", ZipItem::Kind::File, 0755}};
  struct Case {
    const char* what;
    std::vector<ZipItem> package;
    std::string arguments;
    int exitCode;
    const char* named;  // in the error output
  } cases[] = {
      {"newer than the previous", good, "--version 2.10.0 --previous 2.9.3", 0, ""},
      {"the previous again", good, "--version 2.2.0 --previous 2.2.0", 1, "not newer"},
      {"older", good, "--version 2.1.9 --previous 2.2.0", 1, "not newer"},
      {"older by number, newer as text", good, "--version 2.9.0 --previous 2.10.0", 1, "not newer"},
      {"no number", good, "--version 2.2.0-beta --previous 2.1.3", 1, "cannot order"},
      {"no file-name part", good, "--version 2.2/0", 1, "no plain file-name part"},
      {"expiry now", good, "--expires-days 0", 1, "not in the future"},
      {"expiry past", good, "--expires-days -3", 1, "not in the future"},
      {"no web address", good, "--url file:///tmp/p.zip", 1, "https://"},
      {"temporary suffix", {good[0], {"Qt6Core.dll.part~", "x"}}, "", 1, "Qt6Core.dll.part~"},
      {"temporary suffix in capitals", {good[0], {"a.PART~", "x"}}, "", 1, "a.PART~"},
      {"outside the folder", {good[0], {"../evil", "x"}}, "", 1, "../evil"},
      {"absolute", {good[0], {"/etc/evil", "x"}}, "", 1, "/etc/evil"},
      {"link", {good[0], {"lib", "/etc", ZipItem::Kind::Symlink, 0777}}, "", 1, "link"},
      {"no executable", {{"readme.txt", "x"}}, "", 1, "does not hold cheyu"},
      {"Windows package without cheyu.exe", good, "--platform windows", 1, "cheyu.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Publisher for each case starts without a manifest. With a shared one, the file left by
    // the first, successful case would make the existence check below fail for the refusals.
    Publisher p;
    p.WritePackage(c.package);
    ProgramRun sign = p.Sign(c.arguments);
    EXPECT_EQ(sign.status, c.exitCode) << sign.err;
    // The successful case names "", which find locates at position 0 in any text, so it demands
    // nothing of the error output.
    EXPECT_NE(sign.err.find(c.named), std::string::npos) << sign.err;
    EXPECT_EQ(fs::exists(p.manifest()), c.exitCode == 0);
  }
}

TEST(ReleaseSign, RefusesAKeyFileThatIsNotTheUsersOwnOrIsOpenToOthers) {
  // Each change spoils one property of a key that would otherwise do. The last one writes 128
  // letters "g" and a line break, the length of a real key file, so the digits and not the size
  // must give it away.
  struct Case {
    const char* what;
    std::function<void(const std::string& key)> change;
    const char* named;
  } cases[] = {
      {"readable by all", [](auto& k) { fs::permissions(k, fs::perms(0644)); },
       "open to other users (mode 0644)"},
      {"readable by the group", [](auto& k) { fs::permissions(k, fs::perms(0640)); },
       "open to other users (mode 0640)"},
      {"writable by others", [](auto& k) { fs::permissions(k, fs::perms(0602)); },
       "open to other users (mode 0602)"},
      {"another user's", [](auto& k) { ASSERT_EQ(chown(k.c_str(), geteuid() + 1, -1), 0); },
       "belongs to another user"},
      {"a link to the key",
       [](auto& k) {
         // The key moves aside with its content and mode intact and the link leads to it, so being
         // a link is the only fault to report.
         fs::rename(k, k + ".real");
         fs::create_symlink(k + ".real", k);
       },
       "is a link"},
      {"no key in it", [](auto& k) { test::WriteFile(k, std::string(128, 'g') + "\n"); },
       "holds no release secret key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Giving a file to another user takes root, so this case is passed over for ordinary users;
    // the other five run for everyone.
    if (std::string(c.what) == "another user's" && geteuid() != 0) continue;  // needs chown
    Publisher p;
    c.change(p.key());
    ProgramRun sign = p.Sign();
    EXPECT_EQ(sign.status, 1);
    EXPECT_NE(sign.err.find(c.named), std::string::npos) << sign.err;
    EXPECT_FALSE(fs::exists(p.manifest()));
  }
}

TEST(ReleaseKeys, AManifestSignedWithAnyListedKeyIsAcceptedAndARemovedKeyRefused) {
  Publisher p;  // its key is the old one
  ProgramRun made = RunCli("release keygen --out " + Quoted(p.dir / "new"));
  ASSERT_EQ(made.status, 0);
  const std::string oldKey = p.publicKey, newKey = made.out.substr(0, 64);
  // Together the cases follow a change of keys. While builds list both, either key may sign, so
  // signing can move to the new key; a build listing only the new key refuses the old signer, and
  // one that never learned the new key refuses the new signer.
  struct Case {
    const char* what;
    std::string signer;  // key file
    std::string keys;    // the key setting of the build
    bool accepted;
  } cases[] = {
      {"old key, build with both", p.key(), oldKey + "," + newKey, true},
      {"new key, build with both", p.dir / "new/release.key", oldKey + ", " + newKey, true},
      {"new key, build with the new one", p.dir / "new/release.key", newKey, true},
      {"old key after its removal", p.key(), newKey, false},
      {"new key, build with the old one", p.dir / "new/release.key", oldKey, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Calls the program directly because Publisher's Sign uses the publisher's own key, and here
    // the signer varies. Each round overwrites the manifest of the one before.
    ASSERT_EQ(RunCli("release sign --key " + Quoted(c.signer) + " --package " +
                     Quoted(p.package()) + " --platform linux --version 2.2.0 --url " +
                     p.source->base() + "/package.zip -o " + Quoted(p.manifest()))
                  .status,
              0);
    EXPECT_EQ(p.Verify(c.keys).status, c.accepted ? 0 : 1);
    std::string logged;
    EXPECT_EQ(p.Check(c.keys, &logged).has_value(), c.accepted) << logged;
  }
  // A list with one entry that is no key is no key setting at all.
  EXPECT_EQ(p.Verify(newKey + ",12ab").status, 2);
  std::string logged;
  EXPECT_FALSE(p.Check(newKey + ",12ab", &logged));
  // The log must speak of the public key, not of an invalid signature as it does for a changed
  // manifest.
  EXPECT_NE(logged.find("公钥"), std::string::npos) << logged;
}

}  // namespace
}  // namespace cheyu
