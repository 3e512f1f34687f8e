#pragma once
// The embedded browser's cookie store, mirrored into a cookie jar so the harvest can ask for a
// site's cookies at once (HttpOnly ones included), as the browser would send them.
#include <QNetworkCookieJar>
#include <QObject>

#include "net/cookie_port.h"

class QWebEngineCookieStore;

namespace cheyu {

// A jar that takes the browser's cookies as they are (the browser already accepted them).
class MirrorCookieJar : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::deleteCookie;
  using QNetworkCookieJar::insertCookie;
};

class QtCookiePort : public QObject, public CookiePort {
  Q_OBJECT

 public:
  // Follows `store` from now on and loads what it already holds.
  explicit QtCookiePort(QWebEngineCookieStore* store, QObject* parent = nullptr);

  // "name=value; name=value" of the cookies the browser would send to `url`.
  Text ScriptCookies(const Text& url) override;  // without HttpOnly ones
  Text AllCookies(const Text& url) override;     // HttpOnly ones included

  const MirrorCookieJar& jar() const { return jar_; }

 private:
  Text CookiesFor(const Text& url, bool withHttpOnly) const;

  MirrorCookieJar jar_;
};

}  // namespace cheyu
