#pragma once
// The work behind UpdateWindow: the download, the progress shown every tick, and the
// installation once the package is complete. Closing the window destroys the session.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "update/installer.h"
#include "update/release_info.h"
#include "update/transfer.h"
#include "update/update_window_port.h"

namespace cheyu {

class InstanceMarker;

struct UpdateEnvironment {
  InstallTarget target;
  std::string caBundle;
  TransferLimits limits;  // connect 5000, send 5001, receive 10000 ms
  InstanceMarker* marker = nullptr;
};

class UpdateSession {
 public:
  static constexpr int kTickMs = 100;

  UpdateSession(ReleaseInfo info, UpdateEnvironment env, UpdateWindowPort& controls);
  // Stops a download still running and waits for its thread (an installation under way
  // finishes first).
  ~UpdateSession();
  UpdateSession(const UpdateSession&) = delete;
  UpdateSession& operator=(const UpdateSession&) = delete;

  // The window has opened: version texts, the download, the timer (window thread).
  void Open();
  // 时钟1 tick (window thread).
  void Tick();
  // A notification of the download (its thread): 3 size known, 4 finished, others ignored.
  void Notify(int kind, std::int64_t value);

  // The progress text and bar position for `received` of `total` bytes (0: unknown).
  static Text ProgressText(std::int64_t received, std::int64_t total);
  static int BarPosition(std::int64_t received, std::int64_t total);

  // What the installation did, once it ran.
  std::optional<InstallResult> Result() const;

 private:
  ReleaseInfo info_;
  UpdateEnvironment env_;
  UpdateWindowPort& controls_;
  std::atomic<std::int64_t> total_{0};
  std::atomic<bool> replacing_{false};
  mutable std::mutex resultMutex_;
  std::optional<InstallResult> result_;
  std::unique_ptr<Download> download_;  // last: stopped before the rest goes
};

}  // namespace cheyu
