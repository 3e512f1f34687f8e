#pragma once
// The two harvest buttons of tab 0: 按钮3 "采集号段" and 按钮2 "采集逾期" hand their clicks to the
// core with the embedded browser's page and cookies; the workers write back through
// QtHarvestControls.
#include <QObject>
#include <QPointer>
#include <memory>

#include "harvest/harvest_controls.h"

namespace cheyu {

class MainWindow;
class OperationLog;

// The harvest's writes into the main window. Calls from a worker are queued to the window's
// thread and dropped once the window is gone; calls on the window's thread act at once, so a button
// is disabled before the next click can arrive.
class QtHarvestControls : public HarvestControls {
 public:
  QtHarvestControls(MainWindow& window, OperationLog& log);

  void WriteLog(const Text& text) override;
  void SetButtonEnabled(HarvestButton button, bool enabled) override;
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;

 private:
  QPointer<MainWindow> window_;
  OperationLog& log_;
};

class HarvestPanel : public QObject {
  Q_OBJECT

 public:
  // Reads the window's browser at each click (none yet: the click does nothing).
  explicit HarvestPanel(MainWindow& window);

 private:
  void HarvestSegments();
  void HarvestOverdue();

  MainWindow& window_;
  std::shared_ptr<QtHarvestControls> controls_;
};

}  // namespace cheyu
