#include "gui/probe/harvest_probe.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

#include "app/state/app_state.h"
#include "gui/base/qt_text.h"
#include "gui/probe/test_probe.h"

namespace cheyu {
namespace {

QTableView* FindTable(const QString& name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* v = top->findChild<QTableView*>(name)) return v;
  }
  return nullptr;
}

void WriteJson(QDir& dir, const QString& name, const QJsonValue& value) {
  QFile f(dir.filePath(name + ".json"));
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(value.isArray() ? QJsonDocument(value.toArray()).toJson()
                          : QJsonDocument(value.toObject()).toJson());
}

QJsonArray Rows(QTableView* view) {
  QJsonArray rows;
  QAbstractItemModel* m = view->model();
  for (int r = 0; m && r < m->rowCount(); ++r) {
    QJsonArray cells;
    QString background;
    for (int c = 0; c < m->columnCount(); ++c) {
      QModelIndex i = m->index(r, c);
      cells.append(m->data(i, Qt::DisplayRole).toString());
      QVariant bg = m->data(i, Qt::BackgroundRole);
      if (bg.isValid() && background.isEmpty()) {
        background =
            bg.canConvert<QBrush>() ? bg.value<QBrush>().color().name() : bg.value<QColor>().name();
      }
    }
    rows.append(
        QJsonObject{{"cells", cells},
                    {"checked", m->data(m->index(r, 0), Qt::CheckStateRole).toInt() == Qt::Checked},
                    {"background", background}});
  }
  return rows;
}

void Tick(QTableView* view, const QString& which) {
  QAbstractItemModel* m = view->model();
  if (!m) return;
  QList<int> rows;
  if (which == "all") {
    for (int r = 0; r < m->rowCount(); ++r) rows.append(r);
  } else {
    for (const QString& part : which.split(',', Qt::SkipEmptyParts)) rows.append(part.toInt());
  }
  for (int r : rows) m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
}

}  // namespace

void InstallHarvestProbe(AppState& state) {
  TestProbe::AddHandler([&state](const QString& verb, const QString& arg, QDir& dir) {
    const QString first = arg.section(' ', 0, 0);
    const QString rest = arg.section(' ', 1);
    if (verb == "rows") {
      if (QTableView* v = FindTable(first)) WriteJson(dir, rest, Rows(v));
      return true;
    }
    if (verb == "tick") {
      if (QTableView* v = FindTable(first)) Tick(v, rest);
      return true;
    }
    if (verb == "row") {
      QTableView* v = FindTable(first);
      if (v && v->model()) v->setCurrentIndex(v->model()->index(rest.toInt(), 1));
      return true;
    }
    if (verb == "tab") {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* t = top->findChild<QTabWidget*>(first))
          t->tabBar()->setCurrentIndex(rest.toInt());
      }
      return true;
    }
    if (verb == "combo") {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* c = top->findChild<QComboBox*>(first)) c->setCurrentIndex(rest.toInt());
      }
      return true;
    }
    if (verb == "edit") {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* e = top->findChild<QLineEdit*>(first)) e->setText(rest);
      }
      return true;
    }
    if (verb == "history") {  // the numbers' history and the check boxes' states
      QJsonArray rows;
      for (const NumberHistoryRow& r : state.history().Rows()) {
        rows.append(QJsonObject{{"plate", ToQString(r.plate)},
                                {"firstSeen", QString::fromStdString(r.firstSeen)},
                                {"lastSeen", QString::fromStdString(r.lastSeen)},
                                {"goneAt", QString::fromStdString(r.goneAt)},
                                {"backAt", QString::fromStdString(r.backAt)},
                                {"present", r.Present()}});
      }
      QJsonObject checks;
      for (QWidget* top : QApplication::topLevelWidgets()) {
        for (auto* c : top->findChildren<QCheckBox*>()) checks[c->objectName()] = c->isChecked();
      }
      WriteJson(dir, first, QJsonObject{{"rows", rows}, {"checked", checks}});
      return true;
    }
    if (verb == "overdue") {
      QJsonArray entries;
      for (const Text& e : state.overdueSet().Entries()) entries.append(ToQString(e));
      WriteJson(dir, first, entries);
      return true;
    }
    return false;
  });
}

}  // namespace cheyu
