#pragma once
// Handing a write into a window to the UI thread. Every port the core writes the window through
// goes by these two: workers never touch a widget, and a write that arrives after its window is
// gone is dropped.
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <utility>

namespace cheyu {

// Always queues `f(window)` to the UI thread, even from it: writes queued this way land in the
// order they were made, whichever thread made them.
template <class W, class F>
void QueueOnUiThread(const QPointer<W>& window, F&& f) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [window, f = std::forward<F>(f)]() mutable {
        if (window) f(*window);
      },
      Qt::QueuedConnection);
}

// Runs `f(window)` at once when called on the UI thread (so a click can disable its button
// before a second click arrives), else queued to the UI thread.
template <class W, class F>
void RunOnUiThread(const QPointer<W>& window, F&& f) {
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    if (window) f(*window);
    return;
  }
  QueueOnUiThread(window, std::forward<F>(f));
}

}  // namespace cheyu
