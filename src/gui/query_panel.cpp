#include "gui/query_panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include "gui/main_window.h"
#include "gui/message_boxes.h"
#include "gui/qt_shell_controls.h"
#include "gui/qt_text.h"
#include "gui/query_run_menu.h"

namespace cheyu {

QtQueryControls::QtQueryControls(MainWindow& window, QtShellControls& shell)
    : window_(&window), shell_(shell) {}

template <class F>
void QtQueryControls::OnWindowThread(F&& f) {
  if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
    if (window_) f(*window_);
    return;
  }
  shell_.Post(std::forward<F>(f));
}

void QtQueryControls::SetStartEnabled(bool enabled) {
  OnWindowThread([enabled](MainWindow& w) { w.startQueryButton()->setEnabled(enabled); });
}

void QtQueryControls::SetStopEnabled(bool enabled) {
  OnWindowThread([enabled](MainWindow& w) { w.stopQueryButton()->setEnabled(enabled); });
}

void QtQueryControls::SetRemainingText(const Text& text) {
  shell_.Post([text](MainWindow& w) { w.remainingLabel()->setText(ToQString(text)); });
}

void QtQueryControls::SetAvailableText(const Text& text) {
  shell_.Post([text](MainWindow& w) { w.availableLabel()->setText(ToQString(text)); });
}

void QtQueryControls::ShowQueryFinished() {
  shell_.Post([](MainWindow& w) {
    ShowMessage(&w, Ui("查询结束！"), Ui("温馨提示："), QMessageBox::Information);
  });
}

QueryPanel::QueryPanel(MainWindow& window)
    : QObject(&window),
      controls_(std::make_shared<QtQueryControls>(window, window.shellControls())) {
  AppState& state = window.state();
  const Settings& settings = state.settings();
  context_ = std::make_shared<const QueryRunContext>(QueryRunContext{
      state.queryState(),
      state.queries(),
      state.overdueSet(),
      std::make_shared<TokenEndpointCredentials>(settings.tokenEndpoint, settings.account,
                                                 settings.accountSecret),
      controls_,
      settings.queryEndpoint,
      [&state](std::function<void(std::stop_token)> routine) {
        state.StartWorker(std::move(routine));
      },
      [&state](const Text& line) { state.log().WriteLog(line); },
  });

  QComboBox* lines = window.lineCombo();
  controls_->SetLineIndex(lines->currentIndex());
  connect(lines, &QComboBox::currentIndexChanged, this,
          [this](int index) { controls_->SetLineIndex(index); });
  connect(window.startQueryButton(), &QPushButton::clicked, this, &QueryPanel::Start);
  connect(window.stopQueryButton(), &QPushButton::clicked, this, &QueryPanel::Stop);
  AddQueryRunMenuItems(window.queryMenu(), this,
                       [this](RunKind kind) { StartQueryRun(context_, kind); });
}

void QueryPanel::Start() { StartQueryRun(context_); }

void QueryPanel::Stop() { StopQueryRun(*context_); }

}  // namespace cheyu
