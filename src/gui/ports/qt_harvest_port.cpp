#include "gui/ports/qt_harvest_port.h"

#include "app/log/operation_log.h"
#include "gui/base/run_on_ui_thread.h"
#include "gui/ports/qt_message_port.h"

namespace cheyu {

QtHarvestPort::QtHarvestPort(QPushButton* segments, QPushButton* overdue, QWidget* owner,
                             OperationLog& log)
    : segments_(segments), overdue_(overdue), owner_(owner), log_(log) {}

void QtHarvestPort::WriteLog(const Text& text) { log_.WriteLog(text, true); }

void QtHarvestPort::SetStartable(HarvestKind kind, bool startable) {
  RunOnUiThread(kind == HarvestKind::Segments ? segments_ : overdue_,
                [startable](QPushButton& b) { b.setEnabled(startable); });
}

void QtHarvestPort::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  ShowMessageOnUiThread(owner_, text, title, icon);
}

}  // namespace cheyu
