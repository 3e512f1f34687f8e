#pragma once
// What the filter click and its worker tell the main window. The GUI hands each call to the
// window's thread; tests record the calls.
#include "text/message_port.h"

namespace cheyu {

class FilterPort : public MessagePort {
 public:
  // A filter runs from the click until its worker ends; meanwhile 超级按钮_筛选号牌 takes no click.
  virtual void SetFilterRunning(bool running) = 0;
  // The candidates are in the query list: its tab "查号" is shown.
  virtual void ShowQueryList() = 0;
};

}  // namespace cheyu
