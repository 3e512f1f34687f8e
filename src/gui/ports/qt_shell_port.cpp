#include "gui/ports/qt_shell_port.h"

#include <QScrollBar>

#include "gui/base/qt_text.h"
#include "gui/base/run_on_ui_thread.h"

namespace cheyu {
namespace {

void FillCombo(QComboBox& combo, const std::vector<Text>& entries) {
  combo.clear();
  for (const auto& e : entries) combo.addItem(ToQString(e));
  combo.setCurrentIndex(entries.empty() ? -1 : 0);
}

}  // namespace

void QtShellPort::Attach(const Widgets& widgets) {
  regions_ = widgets.regions;
  lines_ = widgets.lines;
  notice_ = widgets.notice;
  log_ = widgets.log;
}

void QtShellPort::SetRegionEntries(const std::vector<Text>& rows) {
  QueueOnUiThread(regions_, [rows](QComboBox& c) { FillCombo(c, rows); });
}

void QtShellPort::SetQueryLineEntries(const std::vector<Text>& entries) {
  QueueOnUiThread(lines_, [entries](QComboBox& c) { FillCombo(c, entries); });
}

void QtShellPort::SetNoticeText(const Text& text) {
  QueueOnUiThread(notice_, [text](QLabel& l) { l.setText(ToQString(text)); });
}

void QtShellPort::Cleared() {
  QueueOnUiThread(log_, [](QPlainTextEdit& box) { box.clear(); });
}

void QtShellPort::Appended(const Text& line) {
  QueueOnUiThread(log_, [line](QPlainTextEdit& box) {
    QString text = ToQString(line);
    // The box shows lines; the log's own CR LF ends each one.
    if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box.appendPlainText(text);
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum());
  });
}

}  // namespace cheyu
