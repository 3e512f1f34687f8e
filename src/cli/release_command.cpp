#include "cli/release_command.h"

#include <sodium.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/release_key_file.h"
#include "cli/release_version.h"
#include "files/file_io.h"
#include "text/encoding.h"
#include "update/package.h"
#include "update/release_manifest.h"
#include "update/update_paths.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;

struct ReleaseOptions {
  std::string keyDirectory;
  std::string keyFile, package, version, url, notice, noticeFile, previous, output;
  std::string name = "cheyu";
  std::string platform = "windows";  // decides the executable's name the update looks for
  int expiresDays = 30;
  std::string publicKeys, manifest;
};

int Fail(const std::string& why, int code = 1) {
  std::cerr << "cheyu-cli: " << why << "\n";
  return code;
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "2027-01-19 18:00:00 UTC"
std::string UtcText(std::int64_t seconds) {
  using namespace std::chrono;
  sys_seconds t{std::chrono::seconds(seconds)};
  sys_days day = floor<days>(t);
  year_month_day ymd{day};
  hh_mm_ss hms{t - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d UTC", int(ymd.year()),
                unsigned(ymd.month()), unsigned(ymd.day()), int(hms.hours().count()),
                int(hms.minutes().count()), int(hms.seconds().count()));
  return text;
}

// The entry the update needs at the package's top level (UTF-8): the package name with the
// platform's executable suffix, named as the installer names it.
std::string RequiredEntry(const std::string& name, const std::string& platform) {
  const bool windows = platform == "windows";
  return MakeUpdatePaths("", Utf8ToGbk(name), Gbk("0"), windows ? ".exe" : "",
                         windows ? PathRules::kWindows : PathRules::kPosix)
      .unpackedName;
}

// Why the update would refuse the package, by its own check; empty when it takes it.
std::string PackageFault(const std::string& zip, const std::string& sha256,
                         const std::string& requiredEntry) {
  PackageListing listing = ListPackage(zip, ZipLimits{});
  if (!listing.ok) return "the update refuses the package " + zip + ": " + listing.why;
  if (!CheckPackage(zip, sha256, requiredEntry, ZipLimits{})) {
    return "the package " + zip + " does not hold " + requiredEntry +
           " at its top level, the executable the update starts";
  }
  return {};
}

// Names a version or package name the update would not use in a file name.
std::string NameFault(const std::string& version, const std::string& name) {
  if (!IsPlainFileNamePart(Utf8ToGbk(version))) {
    return "the version \"" + version +
           "\" is no plain file-name part; the update would abandon it";
  }
  if (!IsPlainFileNamePart(Utf8ToGbk(name))) {
    return "the package name \"" + name +
           "\" is no plain file-name part; the update would abandon it";
  }
  return {};
}

int Keygen(const ReleaseOptions& o) {
  const fs::path dir = PathFromUtf8(o.keyDirectory);
  const fs::path secretPath = dir / "release.key", publicPath = dir / "release.pub";
  std::error_code ec;
  for (const fs::path& p : {secretPath, publicPath}) {
    if (fs::exists(fs::symlink_status(p, ec))) {
      return Fail(PathToUtf8(p) + " exists already; a new key never replaces a file");
    }
  }
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return Fail("cannot create " + o.keyDirectory + ": " + ec.message());
    fs::permissions(dir, fs::perms::owner_all, ec);
  }
  auto key = std::make_unique<SecretKey>();
  GenerateSecretKey(*key);
  std::string why;
  std::string secretText = SecretKeyFileText(*key);
  bool written = CreatePrivateFile(secretPath, secretText, why);
  sodium_memzero(secretText.data(), secretText.size());
  if (!written) return Fail(why);
  const std::string publicHex = key->PublicHex();
  if (!CreatePrivateFile(publicPath, publicHex + "\n", why)) return Fail(why);
  fs::permissions(publicPath, fs::perms(0644), ec);
  std::cerr << "cheyu-cli: secret key written to " << PathToUtf8(secretPath)
            << " (mode 0600; keep it private, never commit it), public key to "
            << PathToUtf8(publicPath) << "\n";
  std::cout << publicHex << "\n";
  return 0;
}

int Sign(const ReleaseOptions& o) {
  if (std::string why = NameFault(o.version, o.name); !why.empty()) return Fail(why);
  if (!o.previous.empty()) {
    std::optional<int> order = CompareReleaseVersions(o.version, o.previous);
    if (!order) {
      return Fail("cannot order \"" + o.version + "\" after \"" + o.previous +
                  "\": versions are numbers separated by dots");
    }
    if (*order <= 0) {
      return Fail("the version " + o.version + " is not newer than the previous release " +
                  o.previous);
    }
  }
  if (o.expiresDays < 1) {
    return Fail("an expiry " + std::to_string(o.expiresDays) +
                " days from now is not in the future; give --expires-days 1 or more");
  }
  if (o.url.rfind("https://", 0) != 0 && o.url.rfind("http://", 0) != 0) {
    return Fail("the download address must begin with https:// or http://");
  }
  std::string notice = o.notice;
  if (!o.noticeFile.empty()) {
    std::optional<std::string> text = ReadWholeFile(PathFromUtf8(o.noticeFile));
    if (!text) return Fail("cannot read " + o.noticeFile);
    notice = std::move(*text);
    while (!notice.empty() && (notice.back() == '\n' || notice.back() == '\r')) notice.pop_back();
  }

  auto key = std::make_unique<SecretKey>();
  std::string why;
  if (!ReadSecretKeyFile(PathFromUtf8(o.keyFile), *key, why)) return Fail(why);

  ManifestFields fields;
  fields.latestVersion = o.version;
  fields.packageName = o.name;
  fields.downloadAddress = o.url;
  fields.noticeText = notice;
  fields.packageSha256 = FileSha256(o.package);
  if (fields.packageSha256.empty()) return Fail("cannot read the package " + o.package);
  if (std::string fault =
          PackageFault(o.package, fields.packageSha256, RequiredEntry(o.name, o.platform));
      !fault.empty()) {
    return Fail(fault);
  }
  const std::int64_t now = Now();
  fields.expires = now + std::int64_t{o.expiresDays} * 86400;
  std::string json = SignedManifestJson(fields, key->view());
  if (json.empty()) return Fail("the version, address and notice must be UTF-8 text");
  // What the program will read: the same check, with the key that belongs to this secret key.
  ManifestResult read = ReadManifest(json, key->PublicHex(), now);
  if (!read.info) return Fail("the program would refuse this manifest: " + GbkToUtf8(read.reason));
  if (!WriteFileAtomically(PathFromUtf8(o.output), json)) return Fail("cannot write " + o.output);
  std::cout << o.output << ": version " << o.version << ", package " << o.name << " (sha256 "
            << fields.packageSha256 << "), valid until " << UtcText(fields.expires)
            << ", signed with " << key->PublicHex() << "\n";
  return 0;
}

int Verify(const ReleaseOptions& o) {
  if (!ParsePublicKeys(o.publicKeys)) {
    return Fail("--pubkey takes public keys of 64 hex digits, comma-separated", 2);
  }
  std::optional<std::string> json = ReadWholeFile(PathFromUtf8(o.manifest));
  if (!json) return Fail("cannot read " + o.manifest);
  ManifestResult read = ReadManifest(*json, o.publicKeys, Now());
  const std::string m = o.manifest + ": ";
  switch (read.fault) {
    case ManifestFault::None:
      break;
    case ManifestFault::NoKey:
      return Fail(m + "no usable public key");
    case ManifestFault::Malformed:
      return Fail(m + "not a JSON object");
    case ManifestFault::Incomplete:
      return Fail(m + "a field is missing or has the wrong form");
    case ManifestFault::Unsigned:
      return Fail(m + "not signed");
    case ManifestFault::BadSignature:
      return Fail(m +
                  "the signature does not verify against the given key(s): the manifest was "
                  "changed after signing, or signed with another key");
    case ManifestFault::Expired:
      return Fail(m + "expired; sign the release again");
  }
  const ReleaseInfo& info = *read.info;
  const std::string version = GbkToUtf8(info.latestVersion), name = GbkToUtf8(info.packageName);
  if (std::string why = NameFault(version, name); !why.empty()) return Fail(m + why);
  std::cout << m << "signature valid, version " << version << ", package " << name << " from "
            << GbkToUtf8(info.downloadAddress) << ", valid until " << UtcText(info.expires) << "\n";
  if (!o.package.empty()) {
    std::string sha256 = FileSha256(o.package);
    if (sha256.empty()) return Fail("cannot read the package " + o.package);
    if (sha256 != info.packageSha256) {
      return Fail(o.package + ": package hash " + sha256 + " differs from the manifest's " +
                  info.packageSha256);
    }
    if (std::string fault = PackageFault(o.package, sha256, RequiredEntry(name, o.platform));
        !fault.empty()) {
      return Fail(fault);
    }
    std::cout << o.package << ": package hash matches, entries safe to unpack\n";
  }
  return 0;
}

}  // namespace

std::function<int()> AddReleaseCommand(CLI::App& app, CLI::App** subcommand) {
  auto o = std::make_shared<ReleaseOptions>();
  CLI::App* release = app.add_subcommand("release", "make and check signed releases");
  release->require_subcommand(1);
  *subcommand = release;
  auto platformOption = [&](CLI::App* command) {
    command
        ->add_option("--platform", o->platform,
                     "the package's platform: windows (NAME.exe inside) or linux (NAME)")
        ->check(CLI::IsMember({"windows", "linux"}))
        ->capture_default_str();
  };

  CLI::App* keygen = release->add_subcommand(
      "keygen", "make a new signing key: DIR/release.key (secret, 0600) and DIR/release.pub");
  keygen->add_option("--out", o->keyDirectory, "folder for the two files")->required();

  CLI::App* sign = release->add_subcommand(
      "sign", "write the signed manifest for a package the update would install");
  sign->add_option("--key", o->keyFile, "the secret key file (your own, mode 0600)")->required();
  sign->add_option("--package", o->package, "the package (zip)")->required();
  sign->add_option("--version", o->version, "the release's version, e.g. 2.2.0")->required();
  sign->add_option("--url", o->url, "where the program downloads the package")->required();
  CLI::Option* notice = sign->add_option("--notice", o->notice, "the notice text (UTF-8)");
  sign->add_option("--notice-file", o->noticeFile, "a file with the notice text (UTF-8)")
      ->excludes(notice);
  sign->add_option("--expires-days", o->expiresDays, "days until the manifest expires")
      ->capture_default_str();
  sign->add_option("--previous", o->previous, "the version released before; refused unless older");
  sign->add_option("--name", o->name, "the package name: the executable's name without suffix")
      ->capture_default_str();
  platformOption(sign);
  sign->add_option("-o,--output", o->output, "the manifest file to write")->required();

  CLI::App* verify = release->add_subcommand(
      "verify", "check a manifest (and its package) as the program does before installing");
  verify->add_option("--pubkey", o->publicKeys, "public key(s), 64 hex digits, comma-separated")
      ->required();
  verify->add_option("MANIFEST", o->manifest, "the manifest (release.json)")->required();
  verify->add_option("--package", o->package, "the package to check against the manifest");
  platformOption(verify);

  return [o, keygen, sign, verify]() -> int {
    if (sodium_init() < 0) return Fail("libsodium does not start");
    if (*keygen) return Keygen(*o);
    if (*sign) return Sign(*o);
    if (*verify) return Verify(*o);
    return 2;
  };
}

}  // namespace cheyu
