#include "gui/query_run_menu.h"

#include <QAction>
#include <QMenu>

#include "gui/qt_text.h"

namespace cheyu {

void AddQueryRunMenuItems(QMenu* menu, QObject* owner, std::function<void(RunKind)> start) {
  const std::pair<const char*, RunKind> items[] = {{"查询未得结果的号码", RunKind::Unanswered},
                                                   {"继续查询", RunKind::Resume}};
  for (const auto& [name, kind] : items) {
    QAction* action = menu->addAction(Ui(name));
    action->setObjectName(Ui(name));
    QObject::connect(action, &QAction::triggered, owner, [start, kind = kind] { start(kind); });
  }
}

}  // namespace cheyu
