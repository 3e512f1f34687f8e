#pragma once
// The harvest's writes into the main window. Calls from a worker are queued to the window's
// thread and dropped once the window is gone; calls on the window's thread act at once, so a button
// is disabled before the next click can arrive.
#include <QPointer>
#include <QPushButton>

#include "harvest/harvest_port.h"

namespace cheyu {

class OperationLog;

class QtHarvestPort : public HarvestPort {
 public:
  // 按钮3 "采集号段" and 按钮2 "采集逾期"; the boxes are owned by `owner`.
  QtHarvestPort(QPushButton* segments, QPushButton* overdue, QWidget* owner, OperationLog& log);

  void WriteLog(const Text& text) override;
  void SetStartable(HarvestKind kind, bool startable) override;
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;

 private:
  QPointer<QPushButton> segments_;
  QPointer<QPushButton> overdue_;
  QPointer<QWidget> owner_;
  OperationLog& log_;
};

}  // namespace cheyu
