#include "gui/panels/plate_panel.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include "app/state/app_state.h"
#include "candidates/share_sheet.h"
#include "files/file_io.h"
#include "gui/base/file_dialogs.h"
#include "gui/base/message_boxes.h"
#include "gui/base/qt_text.h"
#include "gui/lists/real_row.h"
#include "gui/plate/plate_painter.h"
#include "gui/plate/plate_view.h"

namespace cheyu {

PlatePanel::PlatePanel(const Widgets& widgets, AppState& state)
    : QObject(widgets.owner), widgets_(widgets), state_(state) {
  chooseFile_ = [this](const QString& proposed) {
    return ChooseSharePicture(widgets_.owner, proposed, folder_);
  };
  widgets.share->setToolTip(
      Ui("把收藏的号牌连同查询结果、备注、地区和日期画成一张图片，保存并复制到剪贴板，"
         "可直接粘贴到聊天中"));
  connect(widgets.share, &QPushButton::clicked, this, &PlatePanel::Share);
  // The current row moves with a click or the keys, and its plate with any change of the list.
  QAbstractItemModel* model = widgets.list->model();
  connect(widgets.list->selectionModel(), &QItemSelectionModel::currentChanged, this,
          &PlatePanel::Refresh);
  connect(model, &QAbstractItemModel::modelReset, this, &PlatePanel::Refresh);
  connect(model, &QAbstractItemModel::layoutChanged, this, &PlatePanel::Refresh);
  connect(model, &QAbstractItemModel::rowsRemoved, this, &PlatePanel::Refresh);
  connect(model, &QAbstractItemModel::rowsInserted, this, &PlatePanel::Refresh);
  connect(model, &QAbstractItemModel::dataChanged, this, &PlatePanel::Refresh);
  Refresh();
}

void PlatePanel::Refresh() {
  const std::optional<std::size_t> row = RealRow(widgets_.list->currentIndex());
  const Text plate = row ? state_.queries().Plate(*row) : Text();
  widgets_.preview->SetPlate(plate);
  widgets_.preview->setToolTip(ToQString(plate));
}

void PlatePanel::Share() {
  const std::vector<StarredPlate> plates = StarredResults(state_.shortlist(), state_.queries());
  if (plates.empty()) {
    ShowMessage(widgets_.owner, Ui("收藏里还没有号牌：请先在列表上点右键，选“加入收藏”。"),
                Ui("温馨提示："), QMessageBox::Information);
    return;
  }
  const QComboBox* regions = widgets_.regions;
  const Text region = regions->currentIndex() < 0 ? Text() : ToText(regions->currentText());
  const LocalDateTime now = state_.clock().Now();
  const SheetDate date{now.year, now.month, now.day};
  const QImage picture = DrawShareSheet(LayOutShareSheet(plates, region, date));
  const std::optional<QString> file = chooseFile_(ToQString(ShareFileName(region, date)));
  if (!file) return;
  // The chat is what the picture is for: it is on the clipboard whatever becomes of the file.
  QGuiApplication::clipboard()->setImage(picture);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "PNG") ||
      !WriteFileAtomically(ToPath(*file), std::string_view(png.constData(), png.size()))) {
    ShowMessage(widgets_.owner, Ui("收藏图片未能保存到") + *file + Ui("；图片已复制到剪贴板。"),
                Ui("温馨提示："), QMessageBox::Warning);
    return;
  }
  state_.log().WriteLog("收藏图片已保存到"_gbk + ToText(*file) +
                        "，并已复制到剪贴板，可直接粘贴到聊天中"_gbk);
}

}  // namespace cheyu
