#include "candidates/plate_face.h"

#include <algorithm>

#include "text/gbk_text.h"

namespace cheyu {
namespace {

// The plate standard's measures, in millimetres.
struct KindMeasures {
  double width, height;
  std::size_t characters;
  double firstWidth, characterWidth, characterHeight;
  double spacing;  // between two characters
  double gap;      // between the city letter and the number
  bool dot;
};
constexpr KindMeasures kOrdinary{440, 140, 7, 45, 45, 90, 12, 34, true};
constexpr KindMeasures kNewEnergy{480, 140, 8, 45, 43, 90, 9, 49, false};
constexpr double kDotDiameter = 10;
constexpr double kRimInset = 4;
constexpr double kRimLine = 2;
// The least room left and right of the characters.
constexpr double kSideMargin = 15.5;

}  // namespace

std::vector<Text> PlateCharacters(std::string_view plate) {
  const std::string_view p = TrimSpaces(plate);
  std::vector<Text> out;
  for (std::size_t at = 0; at < p.size();) {
    std::size_t len = CharLength(p, at);
    out.emplace_back(p.substr(at, len));
    at += len;
  }
  return out;
}

PlateKind PlateKindOf(std::string_view plate) {
  const std::vector<Text> characters = PlateCharacters(plate);
  if (characters.size() == kNewEnergy.characters && characters.front().size() == 2) {
    return PlateKind::NewEnergy;
  }
  return PlateKind::Ordinary;
}

PlateFace LayOutPlate(std::string_view plate) {
  PlateFace face;
  face.kind = PlateKindOf(plate);
  const KindMeasures& m = face.kind == PlateKind::NewEnergy ? kNewEnergy : kOrdinary;
  face.width = m.width;
  face.height = m.height;
  face.rim = {kRimInset, kRimInset, m.width - 2 * kRimInset, m.height - 2 * kRimInset};
  face.rimLine = kRimLine;

  const std::vector<Text> characters = PlateCharacters(plate);
  const std::size_t n = characters.size();
  if (n == 0) return face;
  std::vector<double> widths(n, m.characterWidth);
  widths[0] = m.firstWidth;
  std::vector<double> spaces(n - 1, m.spacing);
  if (n >= 3) spaces[1] = m.gap;
  double total = 0;
  for (double w : widths) total += w;
  for (double s : spaces) total += s;
  // A plate of more characters than its kind holds is narrowed to fit the field.
  const double room = m.width - 2 * kSideMargin;
  const double narrow = total > room ? room / total : 1.0;
  double x = (m.width - total * narrow) / 2;
  const double y = (m.height - m.characterHeight) / 2;
  for (std::size_t i = 0; i < n; ++i) {
    face.glyphs.push_back({characters[i], {x, y, widths[i] * narrow, m.characterHeight}});
    x += widths[i] * narrow;
    if (i + 1 < n) {
      if (i == 1 && m.dot) {
        const double d = kDotDiameter * narrow;
        face.dot = PlateBox{x + (spaces[i] * narrow - d) / 2, (m.height - d) / 2, d, d};
      }
      x += spaces[i] * narrow;
    }
  }
  return face;
}

PlateBox FitPlate(const PlateFace& face, const PlateBox& area) {
  if (face.width <= 0 || face.height <= 0) return {area.x, area.y, 0, 0};
  const double scale = std::min(area.width / face.width, area.height / face.height);
  const double w = face.width * scale, h = face.height * scale;
  return {area.x + (area.width - w) / 2, area.y + (area.height - h) / 2, w, h};
}

PlateBox OnPicture(const PlateFace& face, const PlateBox& drawn, const PlateBox& box) {
  const double sx = face.width > 0 ? drawn.width / face.width : 0;
  const double sy = face.height > 0 ? drawn.height / face.height : 0;
  return {drawn.x + box.x * sx, drawn.y + box.y * sy, box.width * sx, box.height * sy};
}

}  // namespace cheyu
