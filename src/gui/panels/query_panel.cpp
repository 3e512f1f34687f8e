#include "gui/panels/query_panel.h"

#include <QComboBox>

#include "app/clicks/query_run_context.h"
#include "app/clicks/result_guard.h"
#include "gui/base/message_boxes.h"

namespace cheyu {

QueryPanel::QueryPanel(const QtQueryPort::Widgets& widgets, QComboBox* lines, AppState& state)
    : QObject(widgets.owner), port_(std::make_shared<QtQueryPort>(widgets)) {
  context_ = MakeQueryRunContext(state, port_);

  port_->SetLineIndex(lines->currentIndex());
  connect(lines, &QComboBox::currentIndexChanged, this,
          [this](int index) { port_->SetLineIndex(index); });
  ShowNoRunYet(*context_);
  connect(widgets.start, &QPushButton::clicked, this,
          [this, ask = CoreQuestions(widgets.owner)] { StartQueryClick(context_, ask); });
  connect(widgets.stop, &QPushButton::clicked, this, [this] { StopQueryRun(*context_); });
}

void QueryPanel::StartRun(RunKind kind) { StartQueryRun(context_, kind); }

bool QueryPanel::QueryRows(std::vector<std::uint32_t> rows) {
  return StartQueryRunOver(context_, std::move(rows));
}

}  // namespace cheyu
