#pragma once
// The start-up fills and the log, marshalled to the window's thread.
#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

#include "app/log/log_port.h"
#include "app/startup/shell_port.h"

namespace cheyu {

// Lives on the UI thread and outlives every worker; every call is queued to the UI thread and
// dropped once its widget is gone.
class QtShellPort : public QObject, public ShellPort, public LogPort {
  Q_OBJECT

 public:
  struct Widgets {
    QComboBox* regions;   // 组合框1
    QComboBox* lines;     // 组合框2
    QLabel* notice;       // 透明标签_公告
    QPlainTextEdit* log;  // 编辑框_日志
  };
  QtShellPort() = default;
  void Attach(const Widgets& widgets);

  void SetRegionEntries(const std::vector<Text>& rows) override;
  void SetQueryLineEntries(const std::vector<Text>& entries) override;
  void SetNoticeText(const Text& text) override;

  void Cleared() override;
  void Appended(const Text& line) override;

 private:
  QPointer<QComboBox> regions_;
  QPointer<QComboBox> lines_;
  QPointer<QLabel> notice_;
  QPointer<QPlainTextEdit> log_;
};

}  // namespace cheyu
