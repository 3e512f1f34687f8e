#pragma once
// 盯号 on tab 0, beside the harvest buttons: the box, its interval, 同时采集号段, the next run's
// time and 停止盯号. The schedule, the runs and what they find are the core's; this panel ticks
// the schedule, reads the page when a run is due and tells the user what was found.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/watch/wanted_numbers.h"
#include "app/watch/watch_port.h"
#include "app/watch/watch_schedule.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace cheyu {

class AppState;
class BrowserView;
class QtWatchPort;

class WatchPanel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTickMs = 250;

  struct Widgets {
    QCheckBox* watch;        // 复选框_盯号 "盯号"
    QSpinBox* interval;      // 调节框_盯号间隔, minutes
    QCheckBox* segmentsToo;  // 复选框_同时采集号段
    QLabel* next;            // 透明标签_下次盯号
    QPushButton* stop;       // 按钮_停止盯号
    QComboBox* regions;      // 组合框1
    QWidget* window;         // the main window: its title, the alerts, the boxes
  };
  // What the panel asks of the rest of the window.
  struct Links {
    std::function<std::optional<WantedNumbers>()> wanted;  // 包含, 不包含, 号码规律 now
    std::function<bool()> manualHarvestRunning;
    std::function<bool(std::vector<std::uint32_t>)> queryRows;  // false while a run is going
  };
  WatchPanel(const Widgets& widgets, Links links, AppState& state);
  ~WatchPanel() override;

  void SetBrowser(BrowserView* browser);
  // The stored watch setting into the controls (again once the session file has been read).
  void PutBackSetting();
  // New finds not yet looked at (shown in the window's title).
  int unseenFinds() const { return unseen_; }

 signals:
  // A run merged the history: the views of it are to be made again.
  void historyChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Toggled(bool on);
  void Tick();
  void RunEnded(WatchRunReport report);
  void SaveSetting();
  void ShowNext();
  void ShowTitle();
  bool BrowserOnRegionPage() const;
  double IntervalSeconds() const;

  Widgets widgets_;
  Links links_;
  AppState& state_;
  WatchSchedule schedule_;
  QPointer<BrowserView> browser_;
  std::shared_ptr<QtWatchPort> port_;
  QTimer tick_;
  QString baseTitle_;
  int unseen_ = 0;
  bool starting_ = false;               // reading the page lets a tick in
  std::vector<std::uint32_t> toQuery_;  // found while a query run was going
};

}  // namespace cheyu
