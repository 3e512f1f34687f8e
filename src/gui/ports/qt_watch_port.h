#pragma once
// The watch run's writes into the main window: log lines as a harvest's, and the run's end,
// queued to the window's thread for the watch panel (dropped once it is gone).
#include <QObject>
#include <QPointer>
#include <functional>

#include "app/watch/watch_port.h"

namespace cheyu {

class OperationLog;

class QtWatchPort : public WatchPort {
 public:
  using Ended = std::function<void(WatchRunReport)>;
  // `ended` runs on the window's thread while `receiver` exists; the boxes are owned by `owner`.
  QtWatchPort(QObject* receiver, Ended ended, QWidget* owner, OperationLog& log);

  void WriteLog(const Text& text) override;
  // A watch run leaves the harvest buttons to the user.
  void SetStartable(HarvestKind, bool) override {}
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;
  void RunEnded(WatchRunReport report) override;

 private:
  QPointer<QObject> receiver_;
  Ended ended_;
  QPointer<QWidget> owner_;
  OperationLog& log_;
};

}  // namespace cheyu
