#include "gui/plate/plate_view.h"

#include <QPainter>

#include "candidates/plate_face.h"
#include "gui/base/qt_text.h"
#include "gui/plate/plate_painter.h"

namespace cheyu {
namespace {

// Room for the widest plate, a new-energy one (480 × 140).
constexpr int kWidth = PlateView::kPlateHeight * 480 / 140 + 1;

}  // namespace

PlateView::PlateView(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
}

QSize PlateView::sizeHint() const { return {kWidth, kPlateHeight}; }

void PlateView::SetPlate(const Text& plate) {
  if (plate == plate_) return;
  plate_ = plate;
  update();
}

QRectF PlateView::PlateArea() const {
  if (plate_.empty()) return {};
  const PlateFace face = LayOutPlate(plate_);
  const double h = height();
  return {0, 0, h * face.width / face.height, h};
}

void PlateView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (plate_.empty()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    QFont font = PlateFont(false);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                     Ui("点选列表中的号码\n在此预览号牌"));
    return;
  }
  PaintPlate(painter, PlateArea(), LayOutPlate(plate_));
}

}  // namespace cheyu
