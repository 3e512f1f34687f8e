#include "gui/browser/browser_view.h"

#include <QContextMenuEvent>
#include <QMenu>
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

void BrowserView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // Each of these would put another page in place of the site's form, the user's choices on it
  // lost (a new window opens here, so "view source" and the link items too).
  for (QWebEnginePage::WebAction replacing :
       {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload,
        QWebEnginePage::ReloadAndBypassCache, QWebEnginePage::ViewSource,
        QWebEnginePage::OpenLinkInThisWindow, QWebEnginePage::OpenLinkInNewWindow,
        QWebEnginePage::OpenLinkInNewTab, QWebEnginePage::OpenLinkInNewBackgroundTab}) {
    menu->removeAction(pageAction(replacing));
  }
  // No separator left at either end or twice in a row.
  QAction* last = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() && (!last || last->isSeparator())) {
      menu->removeAction(action);
    } else {
      last = action;
    }
  }
  if (last && last->isSeparator()) menu->removeAction(last);
  if (menu->actions().isEmpty()) {
    delete menu;
    return;
  }
  menu->setAttribute(Qt::WA_DeleteOnClose, true);
  menu->popup(event->globalPos());
}

}  // namespace cheyu
