#include "gui/qt_shell_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

#include "gui/main_window.h"
#include "gui/qt_text.h"
#include "gui/run_on_ui_thread.h"

namespace cheyu {
namespace {

void FillCombo(QComboBox* combo, const std::vector<Text>& entries) {
  combo->clear();
  for (const auto& e : entries) combo->addItem(ToQString(e));
  combo->setCurrentIndex(entries.empty() ? -1 : 0);
}

}  // namespace

void QtShellControls::SetRegionEntries(const std::vector<Text>& rows) {
  QueueOnUiThread(window_, [rows](MainWindow& w) { FillCombo(w.regionCombo(), rows); });
}

void QtShellControls::SetQueryLineEntries(const std::vector<Text>& entries) {
  QueueOnUiThread(window_, [entries](MainWindow& w) { FillCombo(w.lineCombo(), entries); });
}

void QtShellControls::SetNoticeText(const Text& text) {
  QueueOnUiThread(window_, [text](MainWindow& w) { w.noticeLabel()->setText(ToQString(text)); });
}

void QtShellControls::Cleared() {
  QueueOnUiThread(window_, [](MainWindow& w) { w.logBox()->clear(); });
}

void QtShellControls::Appended(const Text& line) {
  QueueOnUiThread(window_, [line](MainWindow& w) {
    QPlainTextEdit* box = w.logBox();
    QString text = ToQString(line);
    // The box shows lines; the log's own CR LF ends each one.
    if (text.endsWith(QLatin1String("\r\n"))) text.chop(2);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    box->appendPlainText(text);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
  });
}

}  // namespace cheyu
