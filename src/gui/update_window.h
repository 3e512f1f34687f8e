#pragma once
// UpdateWindow: the small window that shows the download of a new release. It only draws and
// forwards; the download, the progress texts and the installation are the core's
// (update/update_session.h).
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "update/release_check.h"
#include "update/update_session.h"
#include "update/update_window_controls.h"

namespace cheyu {

class AppState;
class InstanceMarker;

class UpdateWindow : public QDialog, public UpdateWindowControls {
  Q_OBJECT
 public:
  explicit UpdateWindow(QWidget* parent = nullptr);

  // Ticks go to `session` while it is set (null: none).
  void Attach(UpdateSession* session);

  // UpdateWindowControls: from any thread, queued to the window's thread.
  void SetVersionTexts(const Text& current, const Text& latest) override;
  void SetProgressText(const Text& text) override;
  void SetBarPosition(int position) override;
  void SetBarFull() override;
  void SetTimerPeriod(int periodMs) override;
  void EndProgram(int exitCode) override;

 private:
  QLabel* titleBar_;    // 图片框_标题栏
  QLabel* heading_;     // 透明标签4
  QProgressBar* bar_;   // 进度条1
  QLabel* progress_;    // 透明标签1
  QLabel* current_;     // 透明标签2
  QLabel* latest_;      // 透明标签3
  QPushButton* close_;  // 关闭
  QTimer* timer_;       // 时钟1
  UpdateSession* session_ = nullptr;
};

// The release check's notice box and update window.
class QtReleasePrompt : public ReleasePrompt {
 public:
  explicit QtReleasePrompt(UpdateEnvironment env) : env_(std::move(env)) {}
  void ShowMessage(const Text& text, const Text& title, MessageIcon icon) override;
  void RunUpdateWindow(const ReleaseInfo& info) override;

 private:
  UpdateEnvironment env_;
};

// Start-up check 2 (app/release_start.h) with this window's notice box and update window.
// `marker` is released just before the new copy starts.
bool RunReleaseCheck(AppState& state, InstanceMarker& marker);

}  // namespace cheyu
