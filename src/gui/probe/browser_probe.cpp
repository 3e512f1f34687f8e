#include "gui/probe/browser_probe.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "gui/browser/browser_view.h"
#include "gui/browser/web_page.h"
#include "gui/probe/test_probe.h"

namespace cheyu {
namespace {

void WriteFile(QDir& dir, const QString& name, const QByteArray& bytes) {
  QFile f(dir.filePath(name));
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QString RunPageScript(BrowserView& view, const QString& script) {
  auto result = std::make_shared<QString>();
  auto done = std::make_shared<bool>(false);
  QEventLoop loop;
  QPointer<QEventLoop> guard(&loop);
  view.page()->runJavaScript(script, [result, done, guard](const QVariant& v) {
    *result = v.toString();
    *done = true;
    if (guard) guard->quit();
  });
  if (!*done) {
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return *result;
}

}  // namespace

void InstallBrowserProbe(BrowserView* view) {
  QPointer<BrowserView> guard(view);
  TestProbe::AddHandler([guard](const QString& verb, const QString& arg, QDir& dir) {
    if (!guard) return false;
    if (verb == "browser-js") {
      WriteFile(dir, "browser-js.txt", RunPageScript(*guard, arg).toUtf8());
      return true;
    }
    if (verb == "browser-open") {
      guard->load(QUrl(arg));
      return true;
    }
    if (verb == "browser-state") {
      QString snapshot = guard->webPage().TakeSnapshotJson();
      QJsonObject o{{"url", guard->url().toString()},
                    {"loading", guard->isLoading()},
                    {"settled", guard->webPage().lastSnapshotSettled()}};
      QJsonDocument d = QJsonDocument::fromJson(snapshot.toUtf8());
      o["snapshot"] = d.isObject() ? QJsonValue(d.object()) : QJsonValue();
      WriteFile(dir, arg + ".json", QJsonDocument(o).toJson());
      return true;
    }
    return false;
  });
}

}  // namespace cheyu
