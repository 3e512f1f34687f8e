#include "gui/qt_list_controls.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>

#include "gui/main_window.h"
#include "gui/message_boxes.h"
#include "gui/qt_text.h"

namespace cheyu {

template <class F>
void QtListControls::Post(F&& f) {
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
