#pragma once
// The "查号" tab's run: 超级按钮_开始查询 and 超级按钮_停止查询 hand their clicks to the core; the
// dispatcher and the workers write back through QtQueryControls.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>

#include "query/query_controls.h"
#include "query/query_run.h"

namespace cheyu {

class MainWindow;

// The run's writes into the main window. The labels and the final box are always queued to the
// window's thread, in the order they were made, so a label write of a run queued before a newer run
// started can never land after the newer run's first one; they are dropped once the window is gone.
// The buttons act at once on the window's thread, so a second click cannot start a second run.
class QtQueryControls : public QueryControls {
 public:
  explicit QtQueryControls(MainWindow& window);

  void SetStartEnabled(bool enabled) override;
  void SetStopEnabled(bool enabled) override;
  void SetRemainingText(const Text& text) override;
  void SetAvailableText(const Text& text) override;
  int CurrentLineIndex() override { return lineIndex_.load(); }
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;
  void RunFinished() override {}

  // Kept by the window's thread as 组合框2 changes, so workers read it without waiting for it.
  void SetLineIndex(int index) { lineIndex_ = index; }

 private:
  QPointer<MainWindow> window_;
  std::atomic<int> lineIndex_{-1};
};

class QueryPanel : public QObject {
  Q_OBJECT

 public:
  explicit QueryPanel(MainWindow& window);

 private:
  void Start();
  void Stop();

  std::shared_ptr<QtQueryControls> controls_;
  std::shared_ptr<const QueryRunContext> context_;
};

}  // namespace cheyu
