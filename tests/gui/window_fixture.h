#pragma once
// A main window over its own process-wide state, for the widget tests. Message boxes are
// recorded as "title|text" and answered with `answer`.
#include <gtest/gtest.h>

#include <QStringList>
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
};

}  // namespace cheyu::test
