#pragma once
// The two harvest buttons of tab 0: 按钮3 "采集号段" and 按钮2 "采集逾期" hand their clicks to the
// core with the embedded browser's page and cookies; the workers write back through
// QtHarvestPort.
#include <QObject>
#include <QPointer>
#include <memory>

class QComboBox;
class QPushButton;

namespace cheyu {

class AppState;
class BrowserView;
class QtHarvestPort;

class HarvestPanel : public QObject {
  Q_OBJECT

 public:
  struct Widgets {
    QComboBox* regions;     // 组合框1
    QPushButton* segments;  // 按钮3
    QPushButton* overdue;   // 按钮2
    QWidget* owner;         // of the boxes
  };
  HarvestPanel(const Widgets& widgets, AppState& state);
  ~HarvestPanel() override;

  // The browser each click reads (none yet: the click does nothing).
  void SetBrowser(BrowserView* browser) { browser_ = browser; }

 private:
  void HarvestSegments();
  void HarvestOverdue();
  // True when `click` waits for a watch run (and has been kept for its end).
  bool ClickWaits(void (HarvestPanel::*click)(), const char* button);

  QComboBox* regions_;
  AppState& state_;
  QPointer<BrowserView> browser_;
  std::shared_ptr<QtHarvestPort> port_;
};

}  // namespace cheyu
