#include "gui/panels/watch_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTime>

#include "app/state/app_state.h"
#include "app/watch/watch_run.h"
#include "gui/base/qt_text.h"
#include "gui/base/user_alert.h"
#include "gui/browser/browser_view.h"
#include "gui/browser/web_page.h"
#include "gui/ports/qt_cookie_port.h"
#include "gui/ports/qt_watch_port.h"
#include "harvest/site_interface.h"
#include "platform/paths.h"
#include "text/encoding.h"

namespace cheyu {

WatchPanel::WatchPanel(const Widgets& widgets, Links links, AppState& state)
    : QObject(widgets.window),
      widgets_(widgets),
      links_(std::move(links)),
      state_(state),
      schedule_(0) {
  port_ = std::make_shared<QtWatchPort>(
      this, [this](WatchRunReport report) { RunEnded(std::move(report)); }, widgets.window,
      state.log());
  baseTitle_ = widgets.window->windowTitle();
  widgets.interval->setRange(5, 60);
  widgets.interval->setValue(10);
  PutBackSetting();

  connect(widgets.watch, &QCheckBox::toggled, this, &WatchPanel::Toggled);
  connect(widgets.stop, &QPushButton::clicked, this, [this] { widgets_.watch->setChecked(false); });
  connect(widgets.interval, &QSpinBox::valueChanged, this, [this] {
    schedule_.SetInterval(IntervalSeconds(), state_.clock().SteadySeconds());
    SaveSetting();
    ShowNext();
  });
  connect(widgets.segmentsToo, &QCheckBox::toggled, this, [this] { SaveSetting(); });
  connect(&tick_, &QTimer::timeout, this, &WatchPanel::Tick);
  tick_.start(kTickMs);
  qApp->installEventFilter(this);
  ShowNext();
}

WatchPanel::~WatchPanel() { qApp->removeEventFilter(this); }

void WatchPanel::PutBackSetting() {
  if (std::optional<WatchSetting> s = state_.history().Setting()) {
    // As it was, not as a change of the user's: nothing saved, no log line.
    const QSignalBlocker interval(widgets_.interval), segments(widgets_.segmentsToo),
        watch(widgets_.watch);
    widgets_.interval->setValue(s->intervalMinutes);
    widgets_.segmentsToo->setChecked(s->segmentsToo);
    widgets_.watch->setChecked(s->on);
  }
  schedule_.SetInterval(IntervalSeconds(), state_.clock().SteadySeconds());
  // Kept ticked from the last time: it starts once the user is on the region's page again.
  if (widgets_.watch->isChecked()) schedule_.Start(state_.clock().SteadySeconds());
  ShowNext();
}

void WatchPanel::SetBrowser(BrowserView* browser) {
  browser_ = browser;
  connect(browser, &QWebEngineView::loadFinished, this, [this](bool ok) {
    if (ok) schedule_.PageLoaded();
  });
}

double WatchPanel::IntervalSeconds() const {
  const double test = state_.settings().watchIntervalSeconds;
  return test > 0 ? test : widgets_.interval->value() * 60.0;
}

void WatchPanel::SaveSetting() {
  state_.history().SaveSetting(
      {widgets_.watch->isChecked(), widgets_.interval->value(), widgets_.segmentsToo->isChecked()});
}

void WatchPanel::Toggled(bool on) {
  if (on) {
    schedule_.Start(state_.clock().SteadySeconds());
    state_.log().WriteLog("盯号已开始"_gbk, true);
  } else {
    schedule_.Stop();
    state_.log().WriteLog("盯号已停止"_gbk, true);
  }
  widgets_.stop->setEnabled(on);
  SaveSetting();
  ShowNext();
}

bool WatchPanel::BrowserOnRegionPage() const {
  if (!browser_ || browser_->isLoading()) return false;
  const SiteTable sites = state_.Sites();
  const int index = widgets_.regions->currentIndex();
  if (!InSiteRange(index, sites)) return false;
  const QString page = ToQString(sites[index]) + QString::fromUtf8(site::kPublicationPage);
  return browser_->url().toString().startsWith(page);
}

void WatchPanel::Tick() {
  if (starting_) return;
  if (!toQuery_.empty() && links_.queryRows(toQuery_)) toQuery_.clear();
  const double now = state_.clock().SteadySeconds();
  if (schedule_.Due(now, links_.manualHarvestRunning())) {
    WatchRunInputs inputs;
    inputs.regionIndex = widgets_.regions->currentIndex();
    inputs.wanted = links_.wanted();
    inputs.segmentsToo = widgets_.segmentsToo->isChecked();
    inputs.dataDirectory = DataDirectory();
    starting_ = true;
    const bool started =
        BrowserOnRegionPage() &&
        StartWatchRun(state_, inputs, {browser_->webPage(), browser_->cookies()}, port_);
    starting_ = false;
    if (started) {
      schedule_.RunStarted();
      state_.harvestTurns().WatchStarted();
    } else {
      schedule_.NotReady(now);
    }
  }
  ShowNext();
}

void WatchPanel::RunEnded(WatchRunReport report) {
  const WatchNotes notes = schedule_.RunEnded(report.outcome, state_.clock().SteadySeconds());
  for (auto& click : state_.harvestTurns().WatchEnded()) QTimer::singleShot(0, this, click);
  OperationLog& log = state_.log();
  if (notes.siteBack) log.WriteLog("盯号：网站已恢复应答"_gbk, true);
  if (notes.resumed) log.WriteLog("盯号已恢复：已重新登录"_gbk, true);
  // A watch stopped while its last run was out says nothing more of pauses and outages.
  const bool on = schedule_.On();
  if (on && notes.outage) log.WriteLog("盯号：网站未应答，将在下次间隔时重试"_gbk, true);
  if (on && notes.paused) {
    const Text line = "盯号已暂停：登录已失效，请在浏览器中重新登录"_gbk;
    log.WriteLog(line, true);
    AlertUser(widgets_.window, Ui("盯号"), ToQString(line));
  }
  if (report.outcome == WatchOutcome::Complete) emit historyChanged();
  if (!report.finds.empty()) {
    QStringList plates;
    std::vector<std::uint32_t> rows;
    for (const WatchFind& f : report.finds) {
      const Text why = f.why.empty() ? Text() : "（"_gbk + f.why + "）"_gbk;
      log.WriteLog("盯号：发现新号码"_gbk + f.plate + why + "，已加入查询"_gbk, true);
      plates << ToQString(f.plate + why);
      rows.push_back(f.row);
    }
    toQuery_.insert(toQuery_.end(), rows.begin(), rows.end());
    if (links_.queryRows(toQuery_)) toQuery_.clear();
    unseen_ += static_cast<int>(report.finds.size());
    ShowTitle();
    AlertUser(widgets_.window, Ui("盯号：发现新号码"), plates.join(Ui("、")) + Ui("，已加入查询"));
  }
  ShowNext();
}

void WatchPanel::ShowNext() {
  QString text;
  if (!schedule_.On()) {
    text.clear();
  } else if (schedule_.Running()) {
    text = Ui("盯号中…");
  } else if (schedule_.Paused()) {
    text = Ui("已暂停");
  } else if (std::optional<double> next = schedule_.NextRun()) {
    const double wait = *next - state_.clock().SteadySeconds();
    if (wait <= 0) {
      text = Ui("等待登录");
    } else {
      text = Ui("下次 ") + QTime::currentTime()
                               .addSecs(static_cast<int>(wait + 0.999))
                               .toString(QStringLiteral("HH:mm:ss"));
    }
  }
  if (widgets_.next->text() != text) {
    widgets_.next->setText(text);
    widgets_.next->setToolTip(schedule_.Paused() ? Ui("登录已失效，请在浏览器中重新登录")
                                                 : QString());
  }
  widgets_.stop->setEnabled(schedule_.On());
}

void WatchPanel::ShowTitle() {
  widgets_.window->setWindowTitle(unseen_ > 0 ? baseTitle_ + Ui("（盯号新发现%1）").arg(unseen_)
                                              : baseTitle_);
}

// The finds count as looked at once the user works in the window.
bool WatchPanel::eventFilter(QObject* watched, QEvent* event) {
  if (unseen_ > 0 &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == widgets_.window) {
      unseen_ = 0;
      ShowTitle();
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace cheyu
