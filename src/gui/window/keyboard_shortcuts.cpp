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
#include <functional>
#include <utility>

#include "gui/base/qt_text.h"
#include "gui/panels/query_list_panel.h"
#include "gui/window/main_window.h"
#include "lists/query_list.h"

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
  // `plateColumn` is the column copied; `onDelete`, when given, is what the Delete key does.
  ListKeys(QTableView* view, QMenu* menu, int plateColumn, std::function<void()> onDelete)
      : QObject(view),
        view_(view),
        menu_(menu),
        plateColumn_(plateColumn),
        onDelete_(std::move(onDelete)) {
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
    } else {
      onDelete_();
    }
    return true;
  }

 private:
  bool Handles(QKeyEvent* key) const {
    return key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy) ||
           (onDelete_ && key->matches(QKeySequence::Delete));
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
  std::function<void()> onDelete_;
};

}  // namespace

void InstallKeyboardShortcuts(MainWindow& window) {
  for (QLineEdit* edit : {window.includeEdit(), window.excludeEdit(), window.patternEdit()}) {
    QObject::connect(edit, &QLineEdit::returnPressed, window.filterButton(), &QPushButton::click);
  }
  QueryListPanel* queries = window.queryListPanel();
  new ListKeys(window.queryList(), window.queryMenu(), kPlateColumn,
               [queries] { queries->DeleteKey(); });
  new ListKeys(window.segmentList(), window.segmentMenu(), 0, {});
}

}  // namespace cheyu
