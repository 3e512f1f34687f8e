#include "gui/probe/test_probe.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace cheyu {
namespace {

bool probeOn = false;

std::vector<TestProbe::Handler>& Handlers() {
  static std::vector<TestProbe::Handler> handlers;
  return handlers;
}

QJsonObject Describe(QWidget* w) {
  QJsonObject o;
  o["class"] = w->metaObject()->className();
  o["visible"] = w->isVisible();
  o["enabled"] = w->isEnabled();
  QRect g(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  o["geometry"] = QJsonArray{g.x(), g.y(), g.width(), g.height()};
  if (auto* b = qobject_cast<QAbstractButton*>(w)) o["text"] = b->text();
  if (auto* l = qobject_cast<QLabel*>(w)) o["text"] = l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) o["text"] = e->text();
  if (auto* g2 = qobject_cast<QGroupBox*>(w)) o["text"] = g2->title();
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) o["text"] = p->toPlainText();
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    QJsonArray items;
    for (int i = 0; i < c->count(); ++i) items.append(c->itemText(i));
    o["items"] = items;
    o["current"] = c->currentIndex();
  }
  if (auto* t = qobject_cast<QTabWidget*>(w)) {
    QJsonArray tabs;
    for (int i = 0; i < t->count(); ++i) tabs.append(t->tabText(i));
    o["tabs"] = tabs;
    o["current"] = t->currentIndex();
  }
  if (auto* v = qobject_cast<QTableView*>(w)) {
    QJsonArray cols;
    auto* m = v->model();
    for (int i = 0; m && i < m->columnCount(); ++i) {
      cols.append(QJsonObject{{"header", m->headerData(i, Qt::Horizontal).toString()},
                              {"width", v->columnWidth(i)}});
    }
    o["columns"] = cols;
    o["rows"] = m ? m->rowCount() : 0;
    // The first rows as shown (in the view's order): each cell's text and tooltip.
    QJsonArray cells, tips;
    for (int r = 0; m && r < std::min(m->rowCount(), 100); ++r) {
      QJsonArray row, rowTips;
      for (int c = 0; c < m->columnCount(); ++c) {
        row.append(m->index(r, c).data().toString());
        rowTips.append(m->index(r, c).data(Qt::ToolTipRole).toString());
      }
      cells.append(row);
      tips.append(rowTips);
    }
    o["cells"] = cells;
    o["tips"] = tips;
  }
  return o;
}

}  // namespace

void TestProbe::AddHandler(Handler handler) {
  if (probeOn) Handlers().push_back(std::move(handler));
}

void TestProbe::InstallFromEnvironment() {
  QString dir = qEnvironmentVariable("CHEYU_TEST_PROBE_DIR");
  if (dir.isEmpty()) return;
  probeOn = true;
  new TestProbe(dir);
}

TestProbe::TestProbe(const QString& dir) : QObject(qApp), dir_(dir) {
  dir_.mkpath(".");
  connect(&timer_, &QTimer::timeout, this, &TestProbe::Poll);
  timer_.start(100);
}

void TestProbe::Poll() {
  if (!ready_) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMainWindow*>(w) && w->isVisible()) ready_ = true;
    }
    if (ready_) {
      QFile f(dir_.filePath("ready"));
      f.open(QIODevice::WriteOnly);
    }
  }
  QFile cmd(dir_.filePath("command"));
  if (!cmd.exists() || !cmd.open(QIODevice::ReadOnly)) return;
  QString line = QString::fromUtf8(cmd.readAll()).trimmed();
  cmd.close();
  cmd.remove();
  QString verb = line.section(' ', 0, 0);
  QString arg = line.section(' ', 1);
  if (verb == "dump") {
    Dump(arg);
  } else if (verb == "close") {
    // As the window's close button: after this command is done, so the question it asks
    // does not hold the probe.
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMainWindow*>(top)) QTimer::singleShot(0, top, &QWidget::close);
    }
  } else if (verb == "minimize") {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (qobject_cast<QMainWindow*>(top)) top->showMinimized();
    }
  } else if (verb == "click") {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* b = top->findChild<QAbstractButton*>(arg)) b->click();
    }
  } else if (verb == "press") {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* b = top->findChild<QAbstractButton*>(arg)) {
        QTimer::singleShot(0, b, &QAbstractButton::click);
      }
    }
  } else if (verb == "answer-file") {
    QJsonObject answer{{"answered", false}};
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(top);
      if (!dialog || !dialog->isVisible()) continue;
      const QStringList proposed = dialog->selectedFiles();
      answer = QJsonObject{
          {"answered", true},
          {"dialog", dialog->objectName()},
          {"proposed", proposed.isEmpty() ? QString() : QFileInfo(proposed.first()).fileName()}};
      dialog->selectFile(arg);
      // After this command is done: the dialog's own loop then returns to its caller.
      QTimer::singleShot(0, dialog, &QDialog::accept);
      break;
    }
    QFile f(dir_.filePath("answer-file.json"));
    if (f.open(QIODevice::WriteOnly)) f.write(QJsonDocument(answer).toJson());
  } else if (verb == "grab") {
    const QString name = arg.section(' ', 0, 0);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* w = top->findChild<QWidget*>(name))
        w->grab().save(dir_.filePath(arg.section(' ', 1)));
    }
  } else if (verb == "clipboard") {
    const QImage image = QGuiApplication::clipboard()->image();
    if (!image.isNull()) image.save(dir_.filePath(arg));
  } else if (verb == "menu") {
    // A popup menu's item, by its text, as the user would pick it: from the menu that is open,
    // which the pick closes, else from any menu.
    auto pick = [&arg](QWidget* owner) {
      for (QAction* action : owner->findChildren<QAction*>()) {
        if (action->objectName() == arg || action->text() == arg) {
          action->trigger();
          return true;
        }
      }
      return false;
    };
    bool picked = false;
    if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      open->hide();
      picked = pick(open);
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!picked) picked = pick(top);
    }
  } else if (verb == "contextmenu") {
    // A right-click in the middle of the row's plate cell, as the mouse sends it.
    const QString name = arg.section(' ', 0, 0);
    const int row = arg.section(' ', 1).toInt();
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* view = top->findChild<QTableView*>(name);
      if (!view || !view->model() || row >= view->model()->rowCount()) continue;
      const QModelIndex index =
          view->model()->index(row, std::min(1, view->model()->columnCount() - 1));
      view->scrollTo(index);
      const QPoint at = view->visualRect(index).center();
      QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
      QApplication::sendEvent(view->viewport(), &event);
    }
  } else if (verb == "choose") {
    const QString name = arg.section(' ', 0, 0), text = arg.section(' ', 1);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* box = top->findChild<QComboBox*>(name); box && box->findText(text) >= 0) {
        box->setCurrentIndex(box->findText(text));
      }
    }
  } else if (verb == "input") {
    const QString name = arg.section(' ', 0, 0), text = arg.section(' ', 1);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QInputDialog*>(top);
      if (!dialog) dialog = top->findChild<QInputDialog*>(name);
      if (dialog && dialog->objectName() == name && dialog->isVisible()) {
        dialog->setTextValue(text);
        dialog->accept();
        break;
      }
    }
  } else {
    for (auto& h : Handlers()) {
      if (h(verb, arg, dir_)) break;
    }
  }
  QFile done(dir_.filePath("done"));
  if (done.open(QIODevice::WriteOnly | QIODevice::Truncate)) done.write(line.toUtf8());
}

void TestProbe::Dump(const QString& name) {
  QJsonObject all;
  int shot = 0;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    QJsonObject widgets;
    widgets["__window__"] = QJsonObject{{"title", top->windowTitle()},
                                        {"class", top->metaObject()->className()},
                                        {"width", top->width()},
                                        {"height", top->height()},
                                        {"minimized", top->isMinimized()}};
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) {
        widgets[w->objectName()] = Describe(w);
      }
    }
    QString key = top->objectName().isEmpty() ? QString("window%1").arg(shot) : top->objectName();
    all[key] = widgets;
    // The screen's pixels, so that the browser's page is in the picture too.
    QPixmap pm =
        top->screen()->grabWindow(0, top->frameGeometry().x(), top->frameGeometry().y(),
                                  top->frameGeometry().width(), top->frameGeometry().height());
    if (pm.isNull()) pm = top->grab();
    pm.save(dir_.filePath(QString("%1-%2.png").arg(name, key)));
    ++shot;
  }
  QFile f(dir_.filePath(name + ".json"));
  if (f.open(QIODevice::WriteOnly)) f.write(QJsonDocument(all).toJson());
}

}  // namespace cheyu
