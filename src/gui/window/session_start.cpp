#include "gui/window/session_start.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include "gui/base/qt_text.h"
#include "gui/base/run_on_ui_thread.h"
#include "gui/panels/watch_panel.h"
#include "gui/window/main_window.h"
#include "gui/window/session_inputs.h"
#include "gui/window/session_notices.h"
#include "text/encoding.h"

namespace cheyu {

void RestoreSessionAfterShow(MainWindow& window, const std::string& directory) {
  // What a restore would overwrite or what works on rows not yet read: the harvests, the filter,
  // the query run, the export, both lists with their menus and keys, and the watch.
  QList<QPointer<QWidget>> waiting;
  for (QWidget* w : std::initializer_list<QWidget*>{
           window.harvestSegmentsButton(), window.harvestOverdueButton(), window.filterButton(),
           window.startQueryButton(), window.exportAvailableButton(), window.segmentList(),
           window.queryList(), window.watchBox()}) {
    if (!w->isEnabled()) continue;
    w->setEnabled(false);
    waiting << w;
  }
  window.state().log().WriteLog("正在恢复…"_gbk);
  const QPointer<MainWindow> owner(&window);
  window.state().OpenSessionInBackground(
      directory, [owner, waiting](std::optional<SessionInputs> inputs) {
        QueueOnUiThread(owner, [waiting, inputs = std::move(inputs)](MainWindow& w) mutable {
          for (const QPointer<QWidget>& control : waiting) {
            if (control) control->setEnabled(true);
          }
          KeepSessionInputs(w, std::move(inputs));
          // 我的数字 as the session kept it; the 靓号分 column repaints with it and the stars.
          w.myNumbersEdit()->setText(ToQString(w.state().MyNumbers()));
          w.watchPanel()->PutBackSetting();  // kept in the session file too
          ShowSessionNotices(w, w.state().session());
        });
      });
}

}  // namespace cheyu
