#pragma once
// The controls of the "查号" tab that a query run writes and reads from its threads. The GUI
// queues every write to the window's thread in call order and never blocks the caller; tests
// record the calls.
#include "text/message_port.h"

namespace cheyu {

class QueryPort : public MessagePort {
 public:
  // A run can be started: 超级按钮_开始查询 takes clicks.
  virtual void SetStartable(bool startable) = 0;
  // The run can be stopped: 超级按钮_停止查询 takes clicks.
  virtual void SetStoppable(bool stoppable) = 0;
  virtual void SetRemainingText(const Text& text) = 0;  // 透明标签_剩余
  virtual void SetAvailableText(const Text& text) = 0;  // 透明标签_可用
  // The current index of 组合框2, -1 with no current entry. Called from worker threads.
  virtual int CurrentLineIndex() = 0;
  // The run is over: the buttons are set again and "查询结束！" has been shown.
  virtual void RunFinished() = 0;
};

}  // namespace cheyu
