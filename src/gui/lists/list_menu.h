#pragma once
// A list's popup menu, built from one table of rows {text, command} by the panel that owns the
// list; a menu item is a row. The item's text (UTF-8) is also its object name.
#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTableView>
#include <span>

#include "gui/base/qt_text.h"

namespace cheyu {

template <class Panel>
struct MenuItem {
  const char* name;
  void (Panel::*command)();
};

// The menu `name` over `view`, owned by `owner`, opening where the list is right-clicked; each
// item runs its command on `panel`.
template <class Panel>
QMenu* BuildListMenu(const char* name, QTableView* view, QWidget* owner, Panel* panel,
                     std::span<const MenuItem<Panel>> items) {
  auto* menu = new QMenu(owner);
  menu->setObjectName(QString::fromUtf8(name));
  for (const MenuItem<Panel>& item : items) {
    QAction* action = menu->addAction(Ui(item.name));
    action->setObjectName(Ui(item.name));
    QObject::connect(action, &QAction::triggered, panel, item.command);
  }
  QObject::connect(view, &QWidget::customContextMenuRequested, menu,
                   [menu](const QPoint&) { menu->popup(QCursor::pos()); });
  return menu;
}

// Puts `model` into `view` in place of the placeholder model the window built it with.
template <class Model>
void ReplaceModel(QTableView* view, Model* model) {
  QAbstractItemModel* placeholder = view->model();
  model->Show(view);
  if (placeholder && placeholder->parent() == view) placeholder->deleteLater();
}

}  // namespace cheyu
