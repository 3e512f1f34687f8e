#include "gui/base/message_boxes.h"

#include <QPointer>

#include <QFile>
#include <QPushButton>
#include <QTimer>

#include "gui/base/qt_text.h"

namespace cheyu {
namespace {

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

// Whole-app tests set CHEYU_TEST_BOX_LOG: each box is still shown, written to that file as
// "title|text" and answered with its default button after a moment (CHEYU_TEST_BOX_ANSWER_MS,
// 1500 unless set, so that a test can take a picture of the box first).
void LogAndAutoAnswer(QMessageBox& box) {
  static const QByteArray path = qgetenv("CHEYU_TEST_BOX_LOG");
  if (path.isEmpty()) return;
  QFile f(QString::fromLocal8Bit(path));
  if (f.open(QIODevice::Append)) {
    f.write((box.windowTitle() + "|" + box.text() + "\n").toUtf8());
  }
  bool set = false;
  const int answerMs = qEnvironmentVariableIntValue("CHEYU_TEST_BOX_ANSWER_MS", &set);
  QTimer::singleShot(set ? answerMs : 1500, &box, [&box] {
    if (QPushButton* b = box.defaultButton()) b->click();
  });
}

int Run(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton def) {
  QMessageBox box(icon, title, text, buttons, parent);
  box.setObjectName("messageBox");
  box.setDefaultButton(def);
  box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  LogAndAutoAnswer(box);
  return box.exec();
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text, const QString& title,
                 QMessageBox::Icon icon) {
  if (Hook()) {
    Hook()(title, text);
    return;
  }
  Run(parent, text, title, icon, QMessageBox::Ok, QMessageBox::Ok);
}

void ShowMessage(QWidget* parent, const Text& text, const Text& title, MessageIcon icon) {
  QMessageBox::Icon qtIcon = QMessageBox::Information;
  switch (icon) {
    case MessageIcon::Information:
      qtIcon = QMessageBox::Information;
      break;
    case MessageIcon::Warning:
      qtIcon = QMessageBox::Warning;
      break;
    case MessageIcon::Stop:
      qtIcon = QMessageBox::Critical;
      break;
  }
  ShowMessage(parent, ToQString(text), ToQString(title), qtIcon);
}

bool AskYesNo(QWidget* parent, const QString& text, const QString& title, bool noByDefault) {
  if (Hook()) return Hook()(title, text);
  return Run(parent, text, title, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No,
             noByDefault ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
}

std::function<bool(const Text& text, const Text& title)> CoreQuestions(QWidget* parent) {
  QPointer<QWidget> owner(parent);
  return [owner](const Text& text, const Text& title) {
    return AskYesNo(owner, ToQString(text), ToQString(title), true);
  };
}

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

}  // namespace cheyu
