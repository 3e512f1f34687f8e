#include "gui/plate/plate_painter.h"

#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "gui/base/qt_text.h"

namespace cheyu {
namespace {

// The corner of the plate and of its rim, in millimetres.
constexpr double kCornerMm = 10;

QColor ToQtColour(Colour c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

// One character stretched into its box as the plate's narrow, tall letters are: its ink fills
// the box's height, and its width up to the box's (never wider than its own proportions).
void PaintCharacter(QPainter& painter, const QRectF& box, const QString& character,
                    const QColor& colour) {
  QPainterPath path;
  path.addText(0, 0, PlateFont(true), character);
  const QRectF ink = path.boundingRect();
  if (ink.isEmpty()) return;
  const double sy = box.height() / ink.height();
  const double sx = std::min(box.width() / ink.width(), sy);
  QTransform t;
  t.translate(box.center().x(), box.center().y());
  t.scale(sx, sy);
  t.translate(-ink.center().x(), -ink.center().y());
  painter.fillPath(t.map(path), colour);
}

}  // namespace

const QStringList& PlateFontFamilies() {
  static const QStringList families = {
      QStringLiteral("Noto Sans CJK SC"),
      QStringLiteral("Microsoft YaHei"),
      QStringLiteral("SimHei"),
      QStringLiteral("Source Han Sans SC"),
      QStringLiteral("WenQuanYi Micro Hei"),
      QStringLiteral("PingFang SC"),
  };
  return families;
}

QFont PlateFont(bool bold) {
  QFont font;
  font.setFamilies(PlateFontFamilies());
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(100);
  font.setBold(bold);
  return font;
}

void PaintPlate(QPainter& painter, const QRectF& drawn, const PlateFace& face) {
  if (face.width <= 0 || drawn.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double scale = drawn.width() / face.width;
  const double corner = kCornerMm * scale;
  const auto onPicture = [&](const PlateBox& box) {
    return ToQRectF(OnPicture(face, {drawn.x(), drawn.y(), drawn.width(), drawn.height()}, box));
  };
  const bool green = face.kind == PlateKind::NewEnergy;
  const QColor ink = green ? QColor(Qt::black) : QColor(Qt::white);
  if (green) {
    QLinearGradient gradient(drawn.topLeft(), drawn.bottomLeft());
    gradient.setColorAt(0, kPlateGreenTop);
    gradient.setColorAt(1, kPlateGreenBottom);
    painter.setBrush(gradient);
  } else {
    painter.setBrush(kPlateBlue);
  }
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(drawn, corner, corner);
  // The rim: white on the blue plate, a thin dark line on the green one.
  QPen rim(green ? QColor(0x30, 0x30, 0x30) : QColor(Qt::white),
           std::max(1.0, face.rimLine * scale * (green ? 0.6 : 1.0)));
  painter.setPen(rim);
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(onPicture(face.rim), corner * 0.7, corner * 0.7);
  for (const PlateGlyph& glyph : face.glyphs) {
    PaintCharacter(painter, onPicture(glyph.box), ToQString(glyph.character), ink);
  }
  if (face.dot) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(onPicture(*face.dot));
  }
  painter.restore();
}

QImage DrawShareSheet(const ShareSheet& sheet) {
  QImage image(std::max(1, sheet.width), std::max(1, sheet.height), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const SheetPlate& plate : sheet.plates) {
    PaintPlate(painter, ToQRectF(plate.box), LayOutPlate(plate.plate));
  }
  for (const SheetText& text : sheet.texts) {
    QFont font = PlateFont(text.bold);
    font.setPixelSize(text.pixelSize);
    painter.setFont(font);
    painter.setPen(ToQtColour(text.colour));
    const int flags = Qt::AlignLeft | Qt::AlignTop | (text.wrap ? Qt::TextWordWrap : 0);
    painter.drawText(ToQRectF(text.box), flags, ToQString(text.text));
  }
  return image;
}

}  // namespace cheyu
