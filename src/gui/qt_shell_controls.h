#pragma once
// The start-up fills and the log, marshalled to the window's thread.
#include <QObject>
#include <QPointer>

#include "app/operation_log.h"
#include "app/shell_controls.h"

namespace cheyu {

class MainWindow;

// Lives on the UI thread and outlives every worker; calls from workers are queued to it and
// dropped once the window is gone.
class QtShellControls : public QObject, public ShellControls, public OperationLog::Observer {
  Q_OBJECT

 public:
  QtShellControls() = default;
  void Attach(MainWindow* window) { window_ = window; }

  void SetRegionEntries(const std::vector<Text>& rows) override;
  void SetQueryLineEntries(const std::vector<Text>& entries) override;
  void SetNoticeText(const Text& text) override;

  void Cleared() override;
  void Appended(const Text& line) override;

  // Runs `f` on the UI thread with the window, if it still exists.
  template <class F>
  void Post(F&& f) {
    QMetaObject::invokeMethod(
        this,
        [this, f = std::forward<F>(f)]() mutable {
          if (window_) f(*window_);
        },
        Qt::QueuedConnection);
  }

 private:
  QPointer<MainWindow> window_;
};

}  // namespace cheyu
