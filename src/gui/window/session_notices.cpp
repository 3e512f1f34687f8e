#include "gui/window/session_notices.h"

#include <QPointer>

#include "gui/base/message_boxes.h"
#include "gui/base/run_on_ui_thread.h"
#include "gui/window/main_window.h"
#include "session/session_store.h"
#include "text/encoding.h"

namespace cheyu {

void ShowSessionNotices(MainWindow& window, SessionStore* store) {
  if (!store) return;
  const QPointer<MainWindow> owner(&window);
  // Queued either way, so the box comes over the shown window and never waits in a worker.
  auto show = [owner](const Text& text) {
    QueueOnUiThread(owner, [text](MainWindow& w) {
      ShowMessage(&w, text, "温馨提示："_gbk, MessageIcon::Warning);
    });
  };
  if (std::optional<Text> notice = store->TakeOpenNotice()) show(*notice);
  store->SetNotice(show);
}

}  // namespace cheyu
