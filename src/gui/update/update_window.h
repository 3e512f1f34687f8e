#pragma once
// UpdateWindow: the small window that shows the download of a new release. It only draws and
// forwards; the download, the progress texts and the installation are the core's
// (update/update_session.h).
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "update/update_session.h"

namespace cheyu {

class UpdateWindow : public QDialog {
  Q_OBJECT
 public:
  explicit UpdateWindow(QWidget* parent = nullptr);

  // Ticks go to `session` while it is set (null: none).
  void Attach(UpdateSession* session);

  // What the update's core writes (gui/ports/qt_update_window_port.h).
  QProgressBar* bar() const { return bar_; }
  QLabel* progressLabel() const { return progress_; }
  QLabel* currentLabel() const { return current_; }
  QLabel* latestLabel() const { return latest_; }
  QTimer* timer() const { return timer_; }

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

}  // namespace cheyu
