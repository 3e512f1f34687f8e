#pragma once
// The "查号" tab's run: 超级按钮_开始查询 and 超级按钮_停止查询 hand their clicks to the core; the
// dispatcher and the workers write back through QtQueryPort.
#include <QObject>
#include <memory>
#include <vector>

#include "gui/ports/qt_query_port.h"
#include "query/query_run.h"

class QComboBox;

namespace cheyu {

class AppState;

class QueryPanel : public QObject {
  Q_OBJECT

 public:
  // `lines` is 组合框2, the query line a run uses.
  QueryPanel(const QtQueryPort::Widgets& widgets, QComboBox* lines, AppState& state);

  // A run of `kind`, as 超级按钮_开始查询 (RunKind::All) or a menu item asks for it.
  void StartRun(RunKind kind);
  // A run over just `rows`; false while a run is going.
  bool QueryRows(std::vector<std::uint32_t> rows);

 private:
  std::shared_ptr<QtQueryPort> port_;
  std::shared_ptr<const QueryRunContext> context_;
};

}  // namespace cheyu
