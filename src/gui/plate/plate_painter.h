#pragma once
// Draws a plate's face as it looks on the car, and the 分享收藏 sheet, with QPainter. Where each
// part stands comes from the core (candidates/plate_face.h, candidates/share_sheet.h); this
// only paints it.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QStringList>

#include "candidates/plate_face.h"
#include "candidates/share_sheet.h"

class QPainter;

namespace cheyu {

// The CJK families the plates and the sheet are written in, the first the system has: Noto Sans
// CJK SC (Linux: fonts-noto-cjk), Microsoft YaHei and SimHei (Windows), then the others Chinese
// systems carry. Qt falls back per character beyond them.
const QStringList& PlateFontFamilies();
QFont PlateFont(bool bold);

// An ordinary plate's blue field and a new-energy plate's gradient, top to bottom.
inline const QColor kPlateBlue{0x1a, 0x4c, 0xb4};
inline const QColor kPlateGreenTop{0xf0, 0xfa, 0xf0};
inline const QColor kPlateGreenBottom{0x2f, 0xb0, 0x46};

// Paints `face` into `drawn` (in the face's proportions: see FitPlate).
void PaintPlate(QPainter& painter, const QRectF& drawn, const PlateFace& face);

// The whole sheet on a white ground, `sheet.width` × `sheet.height` pixels.
QImage DrawShareSheet(const ShareSheet& sheet);

// A core rectangle as Qt's.
inline QRectF ToQRectF(const PlateBox& box) { return {box.x, box.y, box.width, box.height}; }

}  // namespace cheyu
