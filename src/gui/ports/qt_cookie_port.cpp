#include "gui/ports/qt_cookie_port.h"

#include <QNetworkCookie>
#include <QUrl>
#include <QWebEngineCookieStore>

namespace cheyu {

QtCookiePort::QtCookiePort(QWebEngineCookieStore* store, QObject* parent) : QObject(parent) {
  // An overwrite arrives as removed(old) + added(new); an expiry as removed.
  connect(store, &QWebEngineCookieStore::cookieAdded, this,
          [this](const QNetworkCookie& c) { jar_.insertCookie(c); });
  connect(store, &QWebEngineCookieStore::cookieRemoved, this,
          [this](const QNetworkCookie& c) { jar_.deleteCookie(c); });
  store->loadAllCookies();
}

Text QtCookiePort::ScriptCookies(const Text& url) { return CookiesFor(url, false); }

Text QtCookiePort::AllCookies(const Text& url) { return CookiesFor(url, true); }

Text QtCookiePort::CookiesFor(const Text& url, bool withHttpOnly) const {
  // Addresses are ASCII; cookie names and values travel as the bytes the site set.
  QUrl u(QString::fromLatin1(url.data(), static_cast<qsizetype>(url.size())));
  if (!u.isValid()) return {};
  Text text;
  for (const QNetworkCookie& c : jar_.cookiesForUrl(u)) {
    if (c.isHttpOnly() && !withHttpOnly) continue;
    if (!text.empty()) text += "; ";
    text += c.name().toStdString() + "=" + c.value().toStdString();
  }
  return text;
}

}  // namespace cheyu
