#include "gui/window/keyboard_shortcuts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "gui/base/message_boxes.h"
#include "gui/base/qt_text.h"
#include "gui/window/main_window.h"

namespace cheyu {
namespace {

// The menu's item of that text (its object name is the text).
void TriggerMenuItem(QMenu* menu, const char* item) {
  for (QAction* action : menu->actions()) {
    if (action->objectName() == Ui(item) || action->text() == Ui(item)) {
      action->trigger();
      return;
    }
  }
}

class ListKeys : public QObject {
 public:
  // `plateColumn` is the column copied; `canDelete` when Delete runs "删除选中".
  ListKeys(QTableView* view, QMenu* menu, int plateColumn, bool canDelete, QWidget* owner)
      : QObject(view),
        view_(view),
        menu_(menu),
        plateColumn_(plateColumn),
        canDelete_(canDelete),
        owner_(owner) {
    view->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view_) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      // Ours before any shortcut of the window.
      if (Handles(static_cast<QKeyEvent*>(event))) event->accept();
      return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!Handles(key)) return false;
    if (key->matches(QKeySequence::SelectAll)) {
      TriggerMenuItem(menu_, "全选");
    } else if (key->matches(QKeySequence::Copy)) {
      CopySelectedPlates();
    } else if (AskYesNo(owner_, Ui("确定删除所有勾选的号码吗？"), Ui("温馨提示："))) {
      TriggerMenuItem(menu_, "删除选中");
    }
    return true;
  }

 private:
  bool Handles(QKeyEvent* key) const {
    return key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
           (canDelete_ && key->matches(QKeySequence::Delete));
  }

  void CopySelectedPlates() {
    QModelIndexList rows = view_->selectionModel()->selectedRows(plateColumn_);
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList plates;
    for (const QModelIndex& index : rows) plates << index.data().toString();
    if (!plates.isEmpty()) QApplication::clipboard()->setText(plates.join('\n'));
  }

  QTableView* view_;
  QMenu* menu_;
  int plateColumn_;
  bool canDelete_;
  QWidget* owner_;
};

}  // namespace

void InstallKeyboardShortcuts(MainWindow& window) {
  for (QLineEdit* edit : {window.includeEdit(), window.excludeEdit(), window.patternEdit()}) {
    QObject::connect(edit, &QLineEdit::returnPressed, window.filterButton(), &QPushButton::click);
  }
  new ListKeys(window.queryList(), window.queryMenu(), 1, true, &window);
  new ListKeys(window.segmentList(), window.segmentMenu(), 0, false, &window);
}

}  // namespace cheyu
