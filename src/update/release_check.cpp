#include "update/release_check.h"

#include <chrono>

#include "text/encoding.h"
#include "update/release_manifest.h"
#include "update/update_paths.h"

#ifndef CHEYU_WITH_UPDATE
#define CHEYU_WITH_UPDATE 1
#endif

namespace cheyu {
namespace {

constexpr size_t kManifestMaxBytes = size_t{64} * 1024;

std::int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool SelfUpdateBuilt() { return CHEYU_WITH_UPDATE != 0; }

std::optional<ReleaseInfo> ObtainReleaseInfo(const ReleaseCheckSettings& settings,
                                             const ReleaseLog& log) {
  if (settings.releaseUrl.empty()) {
    log(Gbk("更新检查：未配置版本信息地址"));
    return std::nullopt;
  }
  if (!ParsePublicKeys(settings.publicKeyHex)) {
    log(Gbk("更新检查：未配置有效的发布公钥，不安装更新"));
    return std::nullopt;
  }
  FetchResult answer =
      Fetch(GbkToUtf8(settings.releaseUrl), settings.caBundle, settings.limits, kManifestMaxBytes);
  if (!answer.ok) {
    log(Gbk("更新检查：无法获取版本信息（") + answer.error + Gbk("）"));
    return std::nullopt;
  }
  ManifestResult manifest =
      ReadManifest(answer.body, settings.publicKeyHex, settings.now ? settings.now() : SystemNow());
  if (!manifest.info) log(manifest.reason);
  return manifest.info;
}

ReleaseCheckResult ReleaseCheck(const ReleaseCheckSettings& settings, const ReleaseLog& log,
                                ReleasePort& prompt) {
  ReleaseCheckResult result;
  std::optional<ReleaseInfo> info = ObtainReleaseInfo(settings, log);
  if (!info) return result;
  result.info = *info;
  if (!SelfUpdateBuilt() || info->latestVersion == kProgramVersion) return result;

  result.decision = ReleaseDecision::EndProgram;
  if (!IsPlainFileNamePart(info->packageName) || !IsPlainFileNamePart(info->latestVersion)) {
    return result;  // abandoned: nothing is downloaded or installed
  }
  prompt.ShowMessage(Gbk("当前版本需要更新,我们将会为您自动更新！请稍后..."), Gbk("温馨提示："),
                     MessageIcon::Information);
  prompt.RunUpdateWindow(*info);
  return result;
}

}  // namespace cheyu
