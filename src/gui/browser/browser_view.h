#pragma once
// 互联网浏览器1: the embedded browser on tab 0, on the named, persistent profile "cheyu" so the
// user's login on a regional site survives a restart.
#include <QWebEngineView>

#include "text/text.h"

class QWebEngineProfile;

namespace cheyu {

class QtCookiePort;
class WebPage;

// The profile "cheyu", its data under `storagePath` (empty: the user's data folder). It must
// outlive every view on it. Session cookies are kept too: that is where sites keep the login.
QWebEngineProfile* MakeBrowserProfile(QObject* parent, const QString& storagePath = {});

class BrowserView : public QWebEngineView {
  Q_OBJECT

 public:
  explicit BrowserView(QWebEngineProfile* profile, QWidget* parent = nullptr);

  // The shown page as a document source for page access.
  WebPage& webPage() { return *page_; }
  // The profile's cookies as the harvest reads them.
  QtCookiePort& cookies() { return *cookies_; }

  // A plain navigation: no target frame, no post data, no extra headers.
  void Navigate(const Text& address);
  // True from the start of a load until it has finished.
  bool isLoading() const { return loading_; }

 protected:
  // Links that ask for a new window open here, as the page has no other window to go to.
  QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;
  // The browser's own menu, without the items that would leave the shown page.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  WebPage* page_;
  QtCookiePort* cookies_;
  bool loading_ = false;
};

}  // namespace cheyu
