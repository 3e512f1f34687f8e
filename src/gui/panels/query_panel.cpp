#include "gui/panels/query_panel.h"

#include <QComboBox>

#include "app/clicks/query_run_context.h"

namespace cheyu {

QueryPanel::QueryPanel(const QtQueryPort::Widgets& widgets, QComboBox* lines, AppState& state)
    : QObject(widgets.owner), port_(std::make_shared<QtQueryPort>(widgets)) {
  context_ = MakeQueryRunContext(state, port_);

  port_->SetLineIndex(lines->currentIndex());
  connect(lines, &QComboBox::currentIndexChanged, this,
          [this](int index) { port_->SetLineIndex(index); });
  connect(widgets.start, &QPushButton::clicked, this, [this] { StartQueryRun(context_); });
  connect(widgets.stop, &QPushButton::clicked, this, [this] { StopQueryRun(*context_); });
}

void QueryPanel::StartRun(RunKind kind) { StartQueryRun(context_, kind); }

}  // namespace cheyu
