#include "gui/panels/choice_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/state/app_state.h"
#include "candidates/live_count.h"
#include "candidates/pattern_presets.h"
#include "gui/base/qt_text.h"
#include "gui/base/run_on_ui_thread.h"
#include "gui/lists/query_table_model.h"

namespace cheyu {

ChoicePanel::ChoicePanel(const Widgets& widgets, AppState& state, QueryTableModel* model)
    : QObject(widgets.owner), widgets_(widgets), state_(state), model_(model) {
  QPointer<QLabel> line(widgets.keptLine);
  count_ = std::make_unique<LiveCount>(state.segments(), [line](const Text& text) {
    QueueOnUiThread(line, [text](QLabel& label) { label.setText(ToQString(text)); });
  });
  widgets.myNumbers->setText(ToQString(state.MyNumbers()));
  model_->SetMyNumbers(state.MyNumbers());
  connect(widgets.myNumbers, &QLineEdit::textChanged, this, &ChoicePanel::MyNumbersEdited);
  connect(widgets.presets, &QPushButton::clicked, this, &ChoicePanel::ShowPresets);
  for (QLineEdit* edit : {widgets.include, widgets.exclude, widgets.pattern}) {
    connect(edit, &QLineEdit::textEdited, this, &ChoicePanel::Recount);
  }
}

ChoicePanel::~ChoicePanel() = default;

void ChoicePanel::MyNumbersEdited() {
  const Text text = ToText(widgets_.myNumbers->text());
  state_.SetMyNumbers(text);
  model_->SetMyNumbers(text);
}

void ChoicePanel::Recount() {
  QComboBox* region = widgets_.regions;
  count_->Request({ToText(widgets_.include->text()), ToText(widgets_.exclude->text()),
                   region->currentIndex() < 0 ? Text() : ToText(region->currentText()),
                   ToText(widgets_.pattern->text())});
}

void ChoicePanel::ShowPresets() {
  auto* dialog = new QDialog(widgets_.owner);
  dialog->setObjectName(Ui("常用规律"));
  dialog->setWindowTitle(Ui("常用规律"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* col = new QVBoxLayout(dialog);
  col->addWidget(new QLabel(Ui("勾选即把规律写入号码规律，满足一条即可")));
  for (const PatternPreset& preset : PatternPresets(ToText(widgets_.myNumbers->text()))) {
    const QString rule =
        preset.rule.empty() ? Ui("（请先在我的数字中填写月日，如0818）") : ToQString(preset.rule);
    auto* box = new QCheckBox(ToQString(preset.name) + Ui("：") + rule);
    box->setObjectName(ToQString(preset.name));
    box->setEnabled(!preset.rule.empty());
    box->setChecked(PresetTicked(ToText(widgets_.pattern->text()), preset));
    connect(box, &QCheckBox::toggled, this, [this, preset](bool ticked) {
      widgets_.pattern->setText(
          ToQString(TickPreset(ToText(widgets_.pattern->text()), preset, ticked)));
      Recount();
    });
    col->addWidget(box);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
  col->addWidget(buttons);
  dialog->show();
}

}  // namespace cheyu
