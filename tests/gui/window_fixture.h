#pragma once
// A main window over its own process-wide state, for the widget tests. Message boxes are
// recorded as "title|text" and answered with `answer`. A QTest check (QCOMPARE, QVERIFY,
// QTRY_*) that failed during the test fails it at tear-down: on its own it fails silently.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>
#include <map>
#include <memory>
#include <string>

#include "app/fixed_clock.h"
#include "gui/base/message_boxes.h"
#include "gui/ports/qt_shell_port.h"
#include "gui/window/main_window.h"

namespace cheyu::test {

class WindowFixture : public ::testing::Test {
 protected:
  // `env` stands in for the CHEYU_* variables (none: every setting at its default).
  explicit WindowFixture(std::map<std::string, std::string> env = {}) : env_(std::move(env)) {}

  void SetUp() override {
    // QTest keeps a failure for the rest of the process, so only the first test it hits is named.
    qtestFailedBefore_ = QTest::currentTestFailed();
    SetMessageBoxHook([this](const QString& title, const QString& text) {
      boxes << title + "|" + text;
      return answer;
    });
    window = std::make_unique<MainWindow>(state, shell);
    window->show();
  }
  void TearDown() override {
    window.reset();
    SetMessageBoxHook({});
    EXPECT_FALSE(!qtestFailedBefore_ && QTest::currentTestFailed())
        << "a QTest check failed in this test; use EXPECT_EVENTUALLY and GoogleTest's checks";
  }

  std::map<std::string, std::string> env_;
  FixedClock clock{kMarch7};
  FixedLocale locale{true};
  QtShellPort shell;
  AppState state{ReadSettings([this](const char* name) -> const char* {
                   auto it = env_.find(name);
                   return it == env_.end() ? nullptr : it->second.c_str();
                 }),
                 clock, locale};
  std::unique_ptr<MainWindow> window;
  QStringList boxes;
  bool answer = true;

 private:
  bool qtestFailedBefore_ = false;
};

}  // namespace cheyu::test
