#pragma once
// What the filter click and its worker write into the main window, handed to the window's
// thread; calls that arrive after the window is gone are dropped.
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include "candidates/filter_port.h"

namespace cheyu {

class QtFilterPort : public FilterPort {
 public:
  // 超级按钮_筛选号牌; 选择夹2 and the index of its tab "查号"; the boxes are owned by `owner`.
  QtFilterPort(QPushButton* filterButton, QTabWidget* tabs, int queryTab, QWidget* owner)
      : button_(filterButton), tabs_(tabs), queryTab_(queryTab), owner_(owner) {}

  void SetFilterRunning(bool running) override;
  void ShowQueryList() override;
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;

 private:
  QPointer<QPushButton> button_;
  QPointer<QTabWidget> tabs_;
  int queryTab_;
  QPointer<QWidget> owner_;
};

}  // namespace cheyu
