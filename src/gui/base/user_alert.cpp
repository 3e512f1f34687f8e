#include "gui/base/user_alert.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QWidget>

#include "gui/base/message_boxes.h"

namespace cheyu {

void AlertUser(QWidget* window, const QString& title, const QString& text) {
  QApplication::beep();
  if (window) QApplication::alert(window);
  if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
    ShowMessage(window, text, title, QMessageBox::Information);
    return;
  }
  // One icon for the whole program, shown from the first alert on.
  static QSystemTrayIcon* tray = [] {
    auto* icon = new QSystemTrayIcon(QApplication::windowIcon(), qApp);
    icon->setToolTip(QApplication::applicationDisplayName());
    icon->show();
    return icon;
  }();
  tray->showMessage(title, text, QSystemTrayIcon::Information, 10000);
}

}  // namespace cheyu
