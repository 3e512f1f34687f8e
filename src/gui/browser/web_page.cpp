#include "gui/browser/web_page.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <memory>

#include "gui/browser/snapshot_script.h"

namespace cheyu {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollStep = std::chrono::milliseconds(5);

std::chrono::milliseconds Remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

void Pause(std::chrono::milliseconds ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

WebPage::WebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
  QWebEngineScript script;
  script.setName(QStringLiteral("cheyu-snapshot"));
  script.setSourceCode(QString::fromUtf8(kSnapshotScript));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  // Its own world: the page's scripts neither see its state nor replace what it calls.
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setRunsOnSubFrames(true);
  scripts().insert(script);
}

QVariant WebPage::RunAndWait(const QString& source, std::chrono::milliseconds timeout) {
  // The answer may come after the wait gave up; it then lands in the shared state alone.
  struct Answer {
    QVariant value;
    bool done = false;
    QPointer<QEventLoop> loop;
  };
  auto answer = std::make_shared<Answer>();
  QEventLoop loop;
  answer->loop = &loop;
  runJavaScript(source, QWebEngineScript::ApplicationWorld, [answer](const QVariant& v) {
    answer->value = v;
    answer->done = true;
    if (answer->loop) answer->loop->quit();
  });
  if (!answer->done) {
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    loop.exec();
  }
  answer->loop = nullptr;
  return answer->done ? answer->value : QVariant();
}

QString WebPage::TakeSnapshotJson() {
  lastSettled_ = false;
  const auto deadline = Clock::now() + timeout_;
  QVariant started = RunAndWait(
      QStringLiteral("window.__cheyuSnapshot ? window.__cheyuSnapshot.refresh() : -1"), timeout_);
  bool ok = false;
  int round = started.toInt(&ok);
  if (!ok || round < 0) return {};
  const QString take = QStringLiteral("window.__cheyuSnapshot.take(%1)").arg(round);
  QString json;
  for (;;) {
    QVariant v = RunAndWait(take, std::max(Remaining(deadline), std::chrono::milliseconds(100)));
    if (v.typeId() == QMetaType::QString) json = v.toString();
    // "settled" is the tree's last member.
    lastSettled_ = json.endsWith(QLatin1String(",\"settled\":true}"));
    if (lastSettled_ || Remaining(deadline).count() == 0) break;
    Pause(kPollStep);
  }
  return json;
}

std::optional<DomSnapshot> WebPage::TakeSnapshot() {
  QString json = TakeSnapshotJson();
  if (json.isEmpty()) return std::nullopt;
  QByteArray utf8 = json.toUtf8();
  return ParseDomSnapshot(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

}  // namespace cheyu
