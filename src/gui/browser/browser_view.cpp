#include "gui/browser/browser_view.h"

#include <QUrl>
#include <QWebEngineProfile>

#include "gui/browser/web_page.h"
#include "gui/ports/qt_cookie_port.h"

namespace cheyu {

QWebEngineProfile* MakeBrowserProfile(QObject* parent, const QString& storagePath) {
  auto* profile = new QWebEngineProfile(QStringLiteral("cheyu"), parent);
  if (!storagePath.isEmpty()) {
    profile->setPersistentStoragePath(storagePath);
    profile->setCachePath(storagePath + QStringLiteral("/cache"));
  }
  profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
  // The pages of the regional sites are asked for in Chinese.
  profile->setHttpAcceptLanguage(QStringLiteral("zh-CN,zh;q=0.9"));
  return profile;
}

BrowserView::BrowserView(QWebEngineProfile* profile, QWidget* parent)
    : QWebEngineView(parent),
      page_(new WebPage(profile, this)),
      cookies_(new QtCookiePort(profile->cookieStore(), this)) {
  setObjectName(QString::fromUtf8("互联网浏览器1"));
  setPage(page_);
  connect(this, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
  connect(this, &QWebEngineView::loadFinished, this, [this](bool) { loading_ = false; });
}

void BrowserView::Navigate(const Text& address) {
  // Site addresses are ASCII settings.
  load(QUrl(QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size()))));
}

QWebEngineView* BrowserView::createWindow(QWebEnginePage::WebWindowType) { return this; }

}  // namespace cheyu
