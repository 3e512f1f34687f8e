#pragma once
// How a query row's tick, status and plate colour sit in the columns `flags` and `colour` of
// query_rows: one spelling for writing and reading.
#include <cstdint>
#include <optional>

#include "lists/row_status.h"

namespace cheyu::session_packing {

// flags: bit 0 the tick, bits 1–2 the RowStatus, bit 3 owed by a query run; the bits from
// kFlagsFreeBit on are free for what a row gains later (an old file reads them as 0).
inline constexpr int kCheckedBit = 0;
inline constexpr int kStatusShift = 1;
inline constexpr std::int64_t kStatusMask = 3;
inline constexpr int kOwedBit = 3;
inline constexpr int kFlagsFreeBit = 4;

struct RowFlags {
  bool checked = false;
  RowStatus status = RowStatus::None;
  bool owed = false;
};

inline std::int64_t PackFlags(const RowFlags& f) {
  return (std::int64_t{f.checked} << kCheckedBit) |
         (static_cast<std::int64_t>(f.status) << kStatusShift) | (std::int64_t{f.owed} << kOwedBit);
}

inline RowFlags UnpackFlags(std::int64_t flags) {
  return {((flags >> kCheckedBit) & 1) != 0,
          static_cast<RowStatus>((flags >> kStatusShift) & kStatusMask),
          ((flags >> kOwedBit) & 1) != 0};
}

// colour: the text colour in the high 32 bits, the background in the low; NULL for none.
inline std::int64_t PackColour(const CellColour& c) {
  return static_cast<std::int64_t>((std::uint64_t{c.text} << 32) | c.background);
}

inline CellColour UnpackColour(std::int64_t packed) {
  const auto bits = static_cast<std::uint64_t>(packed);
  return {static_cast<Colour>(bits >> 32), static_cast<Colour>(bits & 0xFFFFFFFFu)};
}

}  // namespace cheyu::session_packing
