#include "gui/update_window.h"

#include <QCloseEvent>

#include "app/app_state.h"
#include "app/release_start.h"
#include "gui/message_boxes.h"
#include "gui/qt_text.h"
#include "gui/run_on_ui_thread.h"

namespace cheyu {
namespace {

QLabel* Label(QWidget* parent, const char* name, const QString& text, QRect where) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(Ui(name));
  label->setGeometry(where);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

}  // namespace

UpdateWindow::UpdateWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString());
  setFixedSize(380, 150);
  titleBar_ = new QLabel(this);
  titleBar_->setObjectName(Ui("图片框_标题栏"));
  titleBar_->setGeometry(0, 0, 380, 150);
  heading_ = Label(titleBar_, "透明标签4", Ui("正在下载,请稍后。。。。。。"), {20, 16, 300, 24});
  bar_ = new QProgressBar(titleBar_);
  bar_->setObjectName(Ui("进度条1"));
  bar_->setRange(0, 100);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  bar_->setGeometry(20, 50, 340, 20);
  progress_ = Label(titleBar_, "透明标签1", Ui("0%"), {20, 76, 340, 22});
  current_ = Label(titleBar_, "透明标签2", QString(), {20, 110, 160, 22});
  latest_ = Label(titleBar_, "透明标签3", QString(), {200, 110, 160, 22});
  close_ = new QPushButton(Ui("×"), titleBar_);
  close_->setObjectName(Ui("关闭"));
  close_->setFlat(true);
  close_->setGeometry(348, 6, 26, 26);
  timer_ = new QTimer(this);
  timer_->setObjectName(Ui("时钟1"));

  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(timer_, &QTimer::timeout, this, [this] {
    if (session_) session_->Tick();
  });
}

void UpdateWindow::Attach(UpdateSession* session) {
  session_ = session;
  if (!session_) timer_->stop();
}

void UpdateWindow::SetVersionTexts(const Text& current, const Text& latest) {
  QueueOnUiThread(QPointer(this), [c = ToQString(current), l = ToQString(latest)](UpdateWindow& w) {
    w.current_->setText(c);
    w.latest_->setText(l);
  });
}

void UpdateWindow::SetProgressText(const Text& text) {
  QueueOnUiThread(QPointer(this),
                  [t = ToQString(text)](UpdateWindow& w) { w.progress_->setText(t); });
}

void UpdateWindow::SetBarPosition(int position) {
  QueueOnUiThread(QPointer(this), [position](UpdateWindow& w) {
    w.bar_->setValue(std::min(position, w.bar_->maximum()));
  });
}

void UpdateWindow::SetBarFull() {
  QueueOnUiThread(QPointer(this), [](UpdateWindow& w) { w.bar_->setValue(w.bar_->maximum()); });
}

void UpdateWindow::SetTimerPeriod(int periodMs) {
  QueueOnUiThread(QPointer(this), [periodMs](UpdateWindow& w) {
    if (periodMs > 0) {
      w.timer_->start(periodMs);
    } else {
      w.timer_->stop();
    }
  });
}

void UpdateWindow::EndProgram(int exitCode) {
  QueueOnUiThread(QPointer(this), [exitCode](UpdateWindow& w) { w.done(exitCode); });
}

void QtReleasePrompt::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  // The main window does not exist yet: the box has no owner.
  cheyu::ShowMessage(nullptr, text, title, icon);
}

void QtReleasePrompt::RunUpdateWindow(const ReleaseInfo& info) {
  UpdateWindow window;
  window.setObjectName("UpdateWindow");
  {
    // The session goes first: its download thread queues to the window until it is joined.
    UpdateSession session(info, env_, window);
    window.Attach(&session);
    session.Open();
    window.exec();
    window.Attach(nullptr);
  }
}

bool RunReleaseCheck(AppState& state, InstanceMarker& marker) {
  QtReleasePrompt prompt(MakeUpdateEnvironment(state.settings(), marker));
  return StartUpReleaseCheck(state, prompt);
}

}  // namespace cheyu
