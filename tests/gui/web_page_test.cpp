// The embedded browser against the stand-in site: logging in through the page, the page
// snapshot over every frame (one from another origin), the cookie mirror, the kept login.
// Needs a display (run under xvfb-run).
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>
#include <functional>
#include <mutex>
#include <thread>

#include "gui/browser/browser_view.h"
#include "gui/browser/web_page.h"
#include "gui/ports/qt_cookie_port.h"
#include "harvest/page_access.h"
#include "harvest/site_interface.h"
#include "support/standin_process.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Loads `url` and waits for the page (and its frames) to finish.
bool Load(BrowserView& view, const Text& url) {
  bool finished = false;
  auto c = QObject::connect(&view, &QWebEngineView::loadFinished, &view,
                            [&finished](bool) { finished = true; });
  view.Navigate(url);
  bool ok = WaitFor([&] { return finished; });
  QObject::disconnect(c);
  return ok;
}

// Runs page script (the page's own world) and waits until it has run.
void RunPageScript(BrowserView& view, const QString& script) {
  bool done = false;
  view.page()->runJavaScript(script, [&done](const QVariant&) { done = true; });
  WaitFor([&] { return done; });
}

QString Path(BrowserView& view) { return view.url().path(); }

// True once the cookie file under `dir` holds `name`: the browser writes its cookies to disk on
// its own time, after the profile that held them is gone.
bool CookieFileHolds(const QString& dir, const QByteArray& name) {
  QDirIterator it(dir, {QStringLiteral("Cookies")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    if (file.open(QIODevice::ReadOnly) && file.readAll().contains(name)) return true;
  }
  return false;
}

// Logs in as u / p through the site's own login form; true once the publication page shows.
bool LogIn(BrowserView& view) {
  bool loggedIn = false;
  auto c = QObject::connect(&view, &QWebEngineView::loadFinished, &view,
                            [&](bool) { loggedIn = Path(view) == site::kPublicationPage; });
  RunPageScript(view, QStringLiteral("document.getElementById('username').value='u';"
                                     "document.getElementById('password').value='p';"
                                     "document.getElementById('loginForm').submit();"));
  const bool shown = WaitFor([&] { return loggedIn; });
  QObject::disconnect(c);
  return shown;
}

class WebPageTest : public testing::Test {
 protected:
  test::StandinProcess site{{"--role", "site", "--site-user", "u", "--site-password", "p"}};
  QTemporaryDir storage;
};

TEST_F(WebPageTest, SnapshotReachesEveryFrameAfterLoggingInThroughThePage) {
  QWebEngineProfile* profile = MakeBrowserProfile(nullptr, storage.path());
  {
    BrowserView view(profile);
    view.resize(900, 700);
    view.show();

    // Nothing shown yet: no document to attach to.
    PageAccess blank;
    EXPECT_FALSE(blank.Attach(view.webPage()));

    const Text base = site.base();
    ASSERT_TRUE(Load(view, base + site::kPublicationPage));
    EXPECT_EQ(Path(view), "/login");  // no session yet

    ASSERT_TRUE(LogIn(view));

    // The user's choices, made by page script without any event: a refresh must see them.
    RunPageScript(view,
                  QStringLiteral("document.getElementById('glbm').selectedIndex = 2;"
                                 "document.getElementById('startTime').value = '2024-01-01';"
                                 "document.getElementById('endTime').value = '2024-12-31';"
                                 "frames[1].document.getElementById('helpInput').value = '新值';"));

    PageAccess access;
    ASSERT_TRUE(access.Attach(view.webPage()));
    EXPECT_TRUE(view.webPage().lastSnapshotSettled());
    EXPECT_EQ(access.ReadSelectValue(site::kAuthorityId), "320200000400");
    EXPECT_EQ(access.ReadSelectValue(site::kPlateTypeId), "");  // "请选择" has no value
    EXPECT_EQ(access.GetElementValue("id=startTime"), "2024-01-01");
    EXPECT_EQ(access.GetElementValue("id=endTime"), "2024-12-31");
    EXPECT_EQ(access.GetElementValue("id=noticeInput"), Gbk("通知"));  // other origin
    EXPECT_EQ(access.GetElementValue("name=deepInput"), Gbk("深层"));  // its own frame
    EXPECT_EQ(access.GetElementValue("id=helpInput"), Gbk("新值"));

    // Frame order: the main document, then each frame after its own frames.
    std::vector<std::string> documents;
    for (const DomDocument* d : access.Documents()) {
      QUrl u(QString::fromStdString(d->url));
      documents.push_back((u.host() + u.path()).toStdString());
    }
    EXPECT_EQ(documents, (std::vector<std::string>{
                             "127.0.0.1/views/vehxhhdpub.html", "localhost/views/inner.html",
                             "localhost/views/notice.html", "127.0.0.1/views/help.html"}));

    // The cookie mirror: the HttpOnly session only when asked for.
    QtCookiePort& cookies = view.cookies();
    ASSERT_TRUE(
        WaitFor([&] { return cookies.AllCookies(base).find("JSESSIONID=") != Text::npos; }));
    Text all = cookies.AllCookies(base);
    Text visible = cookies.ScriptCookies(base);
    EXPECT_NE(all.find("tmri_token="), Text::npos) << all;
    EXPECT_NE(all.find("route="), Text::npos) << all;
    EXPECT_EQ(visible.find("JSESSIONID="), Text::npos) << visible;
    EXPECT_NE(visible.find("tmri_token="), Text::npos) << visible;
    EXPECT_EQ(cookies.AllCookies("http://example.invalid/"), "");
  }
  delete profile;
  ASSERT_TRUE(WaitFor([&] { return CookieFileHolds(storage.path(), "JSESSIONID"); }));

  // The same profile again (as after a restart): still logged in.
  profile = MakeBrowserProfile(nullptr, storage.path());
  {
    BrowserView view(profile);
    view.show();
    ASSERT_TRUE(Load(view, site.base() + site::kPublicationPage));
    EXPECT_EQ(Path(view), site::kPublicationPage);
  }
  delete profile;
}

// A frame of another origin posting, with the snapshot's mark, trees that are cyclic and hold
// values JSON cannot write: the page is still read every time, the other frames whole.
TEST(WebPageHostileFrame, AFrameCanLoseOnlyItsOwnSubtree) {
  test::StandinProcess hostileSite{
      {"--role", "site", "--site-user", "u", "--site-password", "p", "--site-hostile-frame"}};
  QTemporaryDir hostileStorage;
  QWebEngineProfile* profile = MakeBrowserProfile(nullptr, hostileStorage.path());
  {
    BrowserView view(profile);
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(Load(view, hostileSite.base() + site::kPublicationPage));
    ASSERT_TRUE(LogIn(view));

    for (int attach = 0; attach < 10; ++attach) {
      SCOPED_TRACE(attach);
      PageAccess access;
      ASSERT_TRUE(access.Attach(view.webPage()));
      EXPECT_EQ(access.ReadSelectValue(site::kAuthorityId), "");
      EXPECT_EQ(access.GetElementValue("id=noticeInput"), Gbk("通知"));
      EXPECT_EQ(access.GetElementValue("name=deepInput"), Gbk("深层"));
      EXPECT_EQ(access.GetElementValue("id=helpInput"), Gbk("帮助"));
      EXPECT_EQ(access.Documents().size(), 5u);  // the hostile frame keeps its own
    }
  }
  delete profile;
}

// The browser asks every site for Chinese pages.
TEST(BrowserLanguageTest, PagesAreAskedForInChinese) {
  httplib::Server server;
  std::mutex mutex;
  std::string acceptLanguage;
  server.Get("/", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    acceptLanguage = req.get_header_value("Accept-Language");
    res.set_content("<html><body>ok</body></html>", "text/html");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  QTemporaryDir storage;
  QWebEngineProfile* profile = MakeBrowserProfile(nullptr, storage.path());
  {
    BrowserView view(profile);
    view.show();
    ASSERT_TRUE(Load(view, "http://127.0.0.1:" + std::to_string(port) + "/"));
  }
  delete profile;
  server.stop();
  serving.join();
  std::lock_guard lock(mutex);
  EXPECT_EQ(acceptLanguage.substr(0, 5), "zh-CN") << acceptLanguage;
}

// The browser's own menu on a link offers what keeps the page (copying the link) and nothing
// that puts another page in its place.
TEST(BrowserMenuTest, NothingInTheMenuLeavesThePage) {
  httplib::Server server;
  server.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        "<html><body style='margin:0'><a id='l' href='/other' "
        "style='display:block;width:400px;height:200px;font-size:40px'>link</a></body></html>",
        "text/html");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  QTemporaryDir storage;
  QWebEngineProfile* profile = MakeBrowserProfile(nullptr, storage.path());
  {
    BrowserView view(profile);
    view.resize(600, 400);
    view.show();
    const Text address = "http://127.0.0.1:" + std::to_string(port) + "/";
    ASSERT_TRUE(Load(view, address));
    ASSERT_TRUE(WaitFor([&] { return view.focusProxy() != nullptr; }));
    QWidget* surface = view.focusProxy();
    QMenu* menu = nullptr;
    // The first events may reach the page before its input handling is up: try again.
    ASSERT_TRUE(WaitFor([&] {
      QTest::mouseClick(surface, Qt::RightButton, {}, QPoint(100, 50));
      for (int i = 0; i < 20 && !menu; ++i) {
        WaitFor([] { return false; }, 10);
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      }
      return menu != nullptr;
    }));
    QList<QAction*> offered = menu->actions();
    EXPECT_TRUE(offered.contains(view.pageAction(QWebEnginePage::CopyLinkToClipboard)));
    for (QWebEnginePage::WebAction leaving :
         {QWebEnginePage::Back, QWebEnginePage::Forward, QWebEnginePage::Reload,
          QWebEnginePage::ViewSource, QWebEnginePage::OpenLinkInThisWindow,
          QWebEnginePage::OpenLinkInNewWindow, QWebEnginePage::OpenLinkInNewTab}) {
      EXPECT_FALSE(offered.contains(view.pageAction(leaving))) << leaving;
    }
    menu->close();
    EXPECT_EQ(view.url().toString().toStdString(), address);
  }
  delete profile;
  server.stop();
  serving.join();
}

}  // namespace
}  // namespace cheyu

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();  // no display needed
  if (::geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
