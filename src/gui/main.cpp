// Process start: set-up, the start-up checks, then the main window until it is closed.
#include <QApplication>

#include "app/settings/settings.h"
#include "app/state/app_state.h"
#include "gui/base/message_boxes.h"
#include "gui/base/qt_text.h"
#include "gui/base/translations.h"
#include "gui/browser/browser_view.h"
#include "gui/ports/qt_release_port.h"
#include "gui/ports/qt_shell_port.h"
#include "gui/probe/browser_probe.h"
#include "gui/probe/harvest_probe.h"
#include "gui/probe/test_probe.h"
#include "gui/window/front_on_request.h"
#include "gui/window/main_window.h"
#include "gui/window/session_start.h"
#include "platform/instance_marker.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  using namespace cheyu;
  // Qt WebEngine's sandbox cannot run as root (test machines); a normal user keeps it.
  if (RunsAsRoot() && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // The embedded browser shares its GL context with the widgets.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName("cheyu");
  QApplication::setOrganizationName("cheyu");
  UseChineseTexts(app);  // before the browser engine starts

  // Process-wide set-up, before any window exists.
  SystemClock clock;
  QtShellPort shellPort;
  AppState state(ReadSettings(), clock, UserTimeLocale());
  TestProbe::InstallFromEnvironment();

  // Start-up check 1: a single copy per session. The marker is held until the process is
  // gone, so a second copy cannot start while this one is still ending.
  InstanceMarker marker;
  if (marker.Acquire("澈屿") == InstanceMarker::State::HeldByOther) {
    AskRunningCopyToFront(marker.Folder());
    ShowMessage(nullptr, Ui("请勿重复打开！"), Ui("友情提醒:"));
    return 0;
  }
  marker.KeepToProcessEnd();

  // Start-up check 2: the release check (may end the process here).
  if (!RunReleaseCheck(state, marker)) return 0;

  // The browser's profile outlives the window (and the page in it).
  QWebEngineProfile* browserProfile = MakeBrowserProfile(&app);
  MainWindow window(state, shellPort);
  auto* browser = new BrowserView(browserProfile);
  window.SetBrowser(browser);
  InstallHarvestProbe(state);
  InstallBrowserProbe(browser);
  window.show();
  BringToFrontOnRequest(window, marker.Folder());
  // This copy runs alone now: the last session comes back, while the window already answers,
  // and is kept from here on.
  RestoreSessionAfterShow(window, DataDirectory());
  return QApplication::exec();
}
