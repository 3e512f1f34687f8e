#pragma once
// Byte rules on GBK text: character boundaries, substring tests, trimming and cutting.
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu {

// True when `needle` occurs in `haystack` as a run of bytes that starts on a character boundary
// (never on the second byte of a two-byte character). The empty needle occurs in every non-empty
// haystack and in no empty one.
bool ContainsGbk(std::string_view haystack, std::string_view needle);

// `text` without leading and trailing ASCII spaces and full-width spaces (A1 A1).
std::string_view TrimSpaces(std::string_view text);

// `text` with the full-width digits and letters ("８", "Ｘ", "ａ": A3 B0-B9, A3 C1-DA, A3 E1-FA),
// what an input method types in full-width mode, as their ASCII forms; one character each, so
// every other character keeps its place.
Text NarrowFullWidth(std::string_view text);

// `text` cut at every "|" that is a character of its own (a "|" that is the second byte of a
// two-byte character does not cut).
std::vector<std::string_view> CutAtBars(std::string_view text);

// Length in bytes of the character that starts at `pos` (two for a lead byte 0x81.. that is not
// the last byte, two for CR LF, else one).
inline std::size_t CharLength(std::string_view text, std::size_t pos) {
  unsigned char b = static_cast<unsigned char>(text[pos]);
  if (pos + 1 < text.size() && (b >= 0x81 || (b == '\r' && text[pos + 1] == '\n'))) return 2;
  return 1;
}

}  // namespace cheyu
