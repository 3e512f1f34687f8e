#include "gui/update/update_window.h"

#include <QCloseEvent>

#include "gui/base/qt_text.h"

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

}  // namespace cheyu
