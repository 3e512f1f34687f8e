#pragma once
// A plate as it looks on the car: its kind, its size and where each character stands, in
// millimetres as the plate standard draws them. An ordinary plate is 440 × 140 with seven
// characters (white on blue, a white rim, a dot after the city letter); a new-energy plate is
// 480 × 140 with eight (black on a green gradient, no dot). The GUI paints this face; the
// tests read the same places.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu {

enum class PlateKind : std::uint8_t { Ordinary, NewEnergy };

// A rectangle: on a plate in millimetres, on a picture in pixels.
struct PlateBox {
  double x = 0, y = 0, width = 0, height = 0;
  double Right() const { return x + width; }
  double Bottom() const { return y + height; }
  double CentreX() const { return x + width / 2; }
  double CentreY() const { return y + height / 2; }
  friend bool operator==(const PlateBox&, const PlateBox&) = default;
};

struct PlateGlyph {
  Text character;  // one character, GBK
  PlateBox box;
};

struct PlateFace {
  PlateKind kind = PlateKind::Ordinary;
  double width = 0, height = 0;    // 440 × 140 or 480 × 140
  PlateBox rim;                    // the middle of the line around the field, inside the edge
  double rimLine = 0;              // that line's width
  std::vector<PlateGlyph> glyphs;  // in plate order
  std::optional<PlateBox> dot;     // the dot between the city letter and the number
};

// Eight characters, the first a two-byte province character: a new-energy plate (province, city
// letter and six). Everything else is drawn as an ordinary plate.
PlateKind PlateKindOf(std::string_view plate);

// The characters of `plate` (spaces around it dropped), one GBK character each.
std::vector<Text> PlateCharacters(std::string_view plate);

// The face of `plate` (GBK). A plate of another length than its kind's keeps the kind's
// character size and spacing when they fit, and is narrowed evenly when they do not.
PlateFace LayOutPlate(std::string_view plate);

// Where a face of `face.width` × `face.height` goes inside `area`: as large as fits, its
// proportions kept, centred.
PlateBox FitPlate(const PlateFace& face, const PlateBox& area);

// `box` of the face (millimetres) on a plate drawn at `drawn` (pixels).
PlateBox OnPicture(const PlateFace& face, const PlateBox& drawn, const PlateBox& box);

}  // namespace cheyu
