#include "gui/ports/qt_watch_port.h"

#include "app/log/operation_log.h"
#include "gui/base/run_on_ui_thread.h"
#include "gui/ports/qt_message_port.h"

namespace cheyu {

QtWatchPort::QtWatchPort(QObject* receiver, Ended ended, QWidget* owner, OperationLog& log)
    : receiver_(receiver), ended_(std::move(ended)), owner_(owner), log_(log) {}

void QtWatchPort::WriteLog(const Text& text) { log_.WriteLog(text, true); }

void QtWatchPort::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  ShowMessageOnUiThread(owner_, text, title, icon);
}

void QtWatchPort::RunEnded(WatchRunReport report) {
  QueueOnUiThread(receiver_, [ended = ended_, report = std::move(report)](QObject&) mutable {
    ended(std::move(report));
  });
}

}  // namespace cheyu
