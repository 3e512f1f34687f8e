#pragma once
// The run's writes into the "查号" tab. The labels and the final box are always queued to the
// window's thread, in the order they were made, so a label write of a run queued before a newer run
// started can never land after the newer run's first one; they are dropped once the window is gone.
// The buttons act at once on the window's thread, so a second click cannot start a second run.
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <atomic>

#include "query/query_port.h"

namespace cheyu {

class QtQueryPort : public QueryPort {
 public:
  struct Widgets {
    QPushButton* start;  // 超级按钮_开始查询
    QPushButton* stop;   // 超级按钮_停止查询
    QLabel* remaining;   // 透明标签_剩余
    QLabel* available;   // 透明标签_可用
    QWidget* owner;      // of the boxes
  };
  explicit QtQueryPort(const Widgets& widgets);

  void SetStartable(bool startable) override;
  void SetStoppable(bool stoppable) override;
  void SetRemainingText(const Text& text) override;
  void SetAvailableText(const Text& text) override;
  int CurrentLineIndex() override { return lineIndex_.load(); }
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;
  void RunFinished() override {}

  // Kept by the window's thread as 组合框2 changes, so workers read it without waiting for it.
  void SetLineIndex(int index) { lineIndex_ = index; }

 private:
  QPointer<QPushButton> start_;
  QPointer<QPushButton> stop_;
  QPointer<QLabel> remaining_;
  QPointer<QLabel> available_;
  QPointer<QWidget> owner_;
  std::atomic<int> lineIndex_{-1};
};

}  // namespace cheyu
