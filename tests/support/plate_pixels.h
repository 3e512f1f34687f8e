#pragma once
// Reading a drawn plate back: colours as the eye sorts them, a pixel at a point of a box, and the
// share of a box's pixels of one colour. Header only, for the tests that link Qt's Gui.
#include <QImage>
#include <cmath>

#include "candidates/plate_face.h"

namespace cheyu::test {

inline bool Blue(QRgb c) { return qBlue(c) > 150 && qRed(c) < 80 && qGreen(c) < 110; }
inline bool White(QRgb c) { return qRed(c) > 225 && qGreen(c) > 225 && qBlue(c) > 225; }
inline bool Black(QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; }
inline bool Green(QRgb c) { return qGreen(c) > qRed(c) + 20 && qGreen(c) > qBlue(c) + 20; }
inline int Lightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }

inline QRgb At(const QImage& image, double x, double y) {
  return image.pixel(static_cast<int>(x), static_cast<int>(y));
}

// The share of the pixels of `box` (pixels of `image`) that `kind` says yes to.
template <class Kind>
double Share(const QImage& image, const PlateBox& box, Kind kind) {
  int yes = 0, all = 0;
  for (int y = static_cast<int>(std::ceil(box.y)); y < static_cast<int>(box.Bottom()); ++y) {
    for (int x = static_cast<int>(std::ceil(box.x)); x < static_cast<int>(box.Right()); ++x) {
      ++all;
      yes += kind(image.pixel(x, y)) ? 1 : 0;
    }
  }
  return all ? double(yes) / all : 0;
}

}  // namespace cheyu::test
