#pragma once
// The two run commands at the end of the popup menu "菜单" of 超级列表框3:
// "查询未得结果的号码" and "继续查询".
#include <functional>

#include "query/run_selection.h"

class QMenu;
class QObject;

namespace cheyu {

// Appends the two items to `menu` (object names as their texts); a click calls `start` with
// RunKind::Unanswered or RunKind::Resume.
void AddQueryRunMenuItems(QMenu* menu, QObject* owner, std::function<void(RunKind)> start);

}  // namespace cheyu
