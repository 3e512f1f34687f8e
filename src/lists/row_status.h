#pragma once
// What a query-list row carries beside its texts: its answer status and its cell colours.
#include <cstdint>

namespace cheyu {

// The row's item value: only the query worker sets Available and Occupied.
enum class RowStatus : std::int32_t { None = 0, Available = 1, Occupied = 2 };

// Colours are 0x00BBGGRR.
using Colour = std::uint32_t;

inline constexpr Colour kColourBlack = 0x000000;
inline constexpr Colour kColourQuerying = 0x808080;   // grey
inline constexpr Colour kColourAvailable = 0x00FF00;  // green
inline constexpr Colour kColourOccupied = 0x0000FF;   // red
inline constexpr Colour kColourOverdue = 0xFF0000;    // blue

// The colour record of one cell.
struct CellColour {
  Colour text = kColourBlack;
  Colour background = 0;
  friend bool operator==(const CellColour&, const CellColour&) = default;
};

}  // namespace cheyu
