#pragma once
// The start-up fills and the log, marshalled to the window's thread.
#include <QObject>
#include <QPointer>

#include "app/operation_log.h"
#include "app/shell_controls.h"

namespace cheyu {

class MainWindow;

// Lives on the UI thread and outlives every worker; every call is queued to the UI thread and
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

 private:
  QPointer<MainWindow> window_;
};

}  // namespace cheyu
