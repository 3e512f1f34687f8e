#include "gui/qt_list_controls.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

#include "gui/main_window.h"
#include "gui/message_boxes.h"
#include "gui/qt_text.h"

namespace cheyu {

// On the window's thread at once (the click disables the filter button before it returns, so a
// second click cannot start a second run), from a worker queued to it.
template <class F>
void QtListControls::Post(F&& f) {
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    if (window_) f(*window_);
    return;
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [window = window_, f = std::forward<F>(f)]() mutable {
        if (window) f(*window);
      },
      Qt::QueuedConnection);
}

void QtListControls::SetFilterButtonEnabled(bool enabled) {
  Post([enabled](MainWindow& w) { w.filterButton()->setEnabled(enabled); });
}

void QtListControls::SwitchTab(int index) {
  Post([index](MainWindow& w) { w.tabs()->setCurrentIndex(index); });
}

void QtListControls::ShowInformation(const Text& text, const Text& title) {
  ShowMessage(text, title, MessageIcon::Information);
}

void QtListControls::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  Post([text = ToQString(text), title = ToQString(title), icon](MainWindow& w) {
    cheyu::ShowMessage(
        &w, text, title,
        icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Information);
  });
}

}  // namespace cheyu
