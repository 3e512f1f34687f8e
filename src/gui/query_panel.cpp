#include "gui/query_panel.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/query_run_context.h"
#include "gui/list_menus.h"
#include "gui/main_window.h"
#include "gui/message_boxes.h"
#include "gui/qt_text.h"
#include "gui/run_on_ui_thread.h"

namespace cheyu {

QtQueryControls::QtQueryControls(MainWindow& window) : window_(&window) {}

void QtQueryControls::SetStartEnabled(bool enabled) {
  RunOnUiThread(window_, [enabled](MainWindow& w) { w.startQueryButton()->setEnabled(enabled); });
}

void QtQueryControls::SetStopEnabled(bool enabled) {
  RunOnUiThread(window_, [enabled](MainWindow& w) { w.stopQueryButton()->setEnabled(enabled); });
}

void QtQueryControls::SetRemainingText(const Text& text) {
  QueueOnUiThread(window_, [text](MainWindow& w) { w.remainingLabel()->setText(ToQString(text)); });
}

void QtQueryControls::SetAvailableText(const Text& text) {
  QueueOnUiThread(window_, [text](MainWindow& w) { w.availableLabel()->setText(ToQString(text)); });
}

void QtQueryControls::ShowMessage(const Text& text, const Text& title, MessageIcon icon) {
  QueueOnUiThread(
      window_, [text, title, icon](MainWindow& w) { cheyu::ShowMessage(&w, text, title, icon); });
}

QueryPanel::QueryPanel(MainWindow& window)
    : QObject(&window), controls_(std::make_shared<QtQueryControls>(window)) {
  context_ = MakeQueryRunContext(window.state(), controls_);

  QComboBox* lines = window.lineCombo();
  controls_->SetLineIndex(lines->currentIndex());
  connect(lines, &QComboBox::currentIndexChanged, this,
          [this](int index) { controls_->SetLineIndex(index); });
  connect(window.startQueryButton(), &QPushButton::clicked, this, &QueryPanel::Start);
  connect(window.stopQueryButton(), &QPushButton::clicked, this, &QueryPanel::Stop);
  if (ListMenus* menus = ListMenus::Of(window)) {
    connect(menus, &ListMenus::queryRunRequested, this,
            [this](RunKind kind) { StartQueryRun(context_, kind); });
  }
}

void QueryPanel::Start() { StartQueryRun(context_); }

void QueryPanel::Stop() { StopQueryRun(*context_); }

}  // namespace cheyu
