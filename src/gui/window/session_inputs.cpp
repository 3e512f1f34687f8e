#include "gui/window/session_inputs.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <functional>
#include <memory>

#include "gui/base/qt_text.h"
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

}  // namespace

void KeepSessionInputs(MainWindow& window, std::optional<SessionInputs> restored) {
  SessionInputs in = restored.value_or(SessionInputs{});
  if (restored) {
    window.includeEdit()->setText(ToQString(in.include));
    window.excludeEdit()->setText(ToQString(in.exclude));
    if (in.tab >= 0 && in.tab < window.tabs()->count()) window.tabs()->setCurrentIndex(in.tab);
  }
  auto save = std::make_shared<std::function<void()>>();
  auto call = [save] {
    if (*save) (*save)();
  };
  auto* region = new PendingIndex(window.regionCombo(), restored ? in.region : -1, call);
  auto* line = new PendingIndex(window.lineCombo(), restored ? in.queryLine : -1, call);
  *save = [&window, region, line] {
    window.state().SaveInputs({region->Index(), ToText(window.includeEdit()->text()),
                               ToText(window.excludeEdit()->text()), line->Index(),
                               window.tabs()->currentIndex()});
  };
  QObject::connect(window.regionCombo(), &QComboBox::currentIndexChanged, &window, call);
  QObject::connect(window.lineCombo(), &QComboBox::currentIndexChanged, &window, call);
  QObject::connect(window.includeEdit(), &QLineEdit::textChanged, &window, call);
  QObject::connect(window.excludeEdit(), &QLineEdit::textChanged, &window, call);
  QObject::connect(window.tabs(), &QTabWidget::currentChanged, &window, call);
}

}  // namespace cheyu
