#include "update/update_session.h"

#include <cmath>

#include "text/encoding.h"
#include "update/update_paths.h"

namespace cheyu {
namespace {

long long Percent(std::int64_t received, std::int64_t total) {
  if (total <= 0) return 0;
  return std::llround(static_cast<double>(received) * 100.0 / static_cast<double>(total));
}

}  // namespace

UpdateSession::UpdateSession(ReleaseInfo info, UpdateEnvironment env, UpdateWindowPort& controls)
    : info_(std::move(info)), env_(std::move(env)), controls_(controls) {}

UpdateSession::~UpdateSession() { download_.reset(); }

Text UpdateSession::ProgressText(std::int64_t received, std::int64_t total) {
  return Gbk("已完成：") + std::to_string(Percent(received, total)) + "%";
}

int UpdateSession::BarPosition(std::int64_t received, std::int64_t total) {
  return static_cast<int>(Percent(received, total));
}

void UpdateSession::Open() {
  controls_.SetVersionTexts(Gbk("当前版本:") + kProgramVersion,
                            Gbk("最新版本:") + info_.latestVersion);
  UpdatePaths paths = MakeUpdatePaths(env_.target.runDirectory, info_.packageName,
                                      info_.latestVersion, env_.target.suffix);
  DownloadTask task{GbkToUtf8(info_.downloadAddress), paths.package, env_.caBundle, env_.limits};
  download_ = std::make_unique<Download>(
      std::move(task), [this](int kind, std::int64_t value) { Notify(kind, value); });
  controls_.SetTimerPeriod(kTickMs);
}

void UpdateSession::Tick() {
  // A tick already queued when the replacing began must not overwrite its text.
  if (replacing_ || !download_) return;
  std::int64_t total = total_.load();
  std::int64_t received = download_->Received();
  controls_.SetProgressText(ProgressText(received, total));
  controls_.SetBarPosition(BarPosition(received, total));
}

void UpdateSession::Notify(int kind, std::int64_t value) {
  if (kind == kDownloadSizeKnown) {
    total_ = value;
    return;
  }
  if (kind != kDownloadFinished) return;
  replacing_ = true;
  controls_.SetBarFull();
  controls_.SetProgressText(Gbk("正在替换文件,请稍后..."));
  controls_.SetTimerPeriod(0);
  InstallResult result = InstallRelease(info_, env_.target, env_.marker);
  {
    std::lock_guard lock(resultMutex_);
    result_ = result;
  }
  // Installed or not, the update is over: the program ends (a refused package ends it as
  // closing the window does).
  controls_.EndProgram(0);
}

std::optional<InstallResult> UpdateSession::Result() const {
  std::lock_guard lock(resultMutex_);
  return result_;
}

}  // namespace cheyu
