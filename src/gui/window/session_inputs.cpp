#include "gui/window/session_inputs.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "gui/base/qt_text.h"
#include "gui/base/run_on_ui_thread.h"
#include "gui/window/main_window.h"

namespace cheyu {
namespace {

// Sets `combo` to `*pending` as soon as it holds that many entries; until then the stored index
// is what the inputs report, so the fill's own first entry never overwrites it.
class PendingIndex : public QObject {
 public:
  PendingIndex(QComboBox* combo, int index, std::function<void()> changed)
      : QObject(combo), combo_(combo), pending_(index), changed_(std::move(changed)) {
    // Queued: the fill sets its own first entry current once all entries are in.
    connect(combo->model(), &QAbstractItemModel::rowsInserted, this, &PendingIndex::Apply,
            Qt::QueuedConnection);
    Apply();
  }
  int Index() const { return pending_ >= 0 ? pending_ : combo_->currentIndex(); }

 private:
  void Apply() {
    if (pending_ < 0 || combo_->count() <= pending_) return;
    const int index = pending_;
    pending_ = -1;
    combo_->setCurrentIndex(index);
    changed_();
  }

  QComboBox* combo_;
  int pending_;
  std::function<void()> changed_;
};

// A text the user has already typed into while the session was read stays as typed.
void PutBack(QLineEdit* edit, const Text& text) {
  if (!edit->isModified()) edit->setText(ToQString(text));
}

void PutBack(QComboBox* combo, int index) {
  if (index >= 0 && index < combo->count()) combo->setCurrentIndex(index);
}

}  // namespace

void KeepSessionInputs(MainWindow& window, std::optional<SessionInputs> restored) {
  SessionInputs in = restored.value_or(SessionInputs{});
  AppState& state = window.state();
  if (restored) {
    PutBack(window.includeEdit(), in.include);
    PutBack(window.excludeEdit(), in.exclude);
    PutBack(window.patternEdit(), in.pattern);
    if (in.tab >= 0 && in.tab < window.tabs()->count()) window.tabs()->setCurrentIndex(in.tab);
    PutBack(window.showCombo(), in.show);
    PutBack(window.orderCombo(), in.order);
    if (!in.numberFolder.empty()) state.numberFileFolder().Set(in.numberFolder);
    if (!in.tableFolder.empty()) state.tableFileFolder().Set(in.tableFolder);
  }
  auto save = std::make_shared<std::function<void()>>();
  auto call = [save] {
    if (*save) (*save)();
  };
  auto* region = new PendingIndex(window.regionCombo(), restored ? in.region : -1, call);
  auto* line = new PendingIndex(window.lineCombo(), restored ? in.queryLine : -1, call);
  *save = [&window, &state, region, line] {
    SessionInputs now{region->Index(), ToText(window.includeEdit()->text()),
                      ToText(window.excludeEdit()->text()), line->Index(),
                      window.tabs()->currentIndex()};
    now.pattern = ToText(window.patternEdit()->text());
    now.show = window.showCombo()->currentIndex();
    now.order = window.orderCombo()->currentIndex();
    now.numberFolder = state.numberFileFolder().Get();
    now.tableFolder = state.tableFileFolder().Get();
    state.SaveInputs(now);
  };
  for (QComboBox* combo :
       {window.regionCombo(), window.lineCombo(), window.showCombo(), window.orderCombo()}) {
    QObject::connect(combo, &QComboBox::currentIndexChanged, &window, call);
  }
  for (QLineEdit* edit : {window.includeEdit(), window.excludeEdit(), window.patternEdit()}) {
    QObject::connect(edit, &QLineEdit::textChanged, &window, call);
  }
  QObject::connect(window.tabs(), &QTabWidget::currentChanged, &window, call);
  // A dialog that opened in another folder: saved from the window's thread.
  const QPointer<MainWindow> owner(&window);
  for (NumberFileFolder* folder : {&state.numberFileFolder(), &state.tableFileFolder()}) {
    folder->OnChange([owner, call] { QueueOnUiThread(owner, [call](MainWindow&) { call(); }); });
  }
}

}  // namespace cheyu
