#pragma once
// Small byte-level helpers on GBK texts shared by the transport's own rules.
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu::textops {

// ASCII letters lowered; the two bytes of a GBK character are left alone.
Text LowerGbk(std::string_view text);

// Position of `needle` in `text`, ASCII letter case ignored; npos when absent.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0);
inline bool ContainsNoCase(std::string_view text, std::string_view needle) {
  return FindNoCase(text, needle) != std::string_view::npos;
}

// Trims ASCII spaces (only the space byte) at both ends.
std::string_view TrimSpaces(std::string_view text);

// Splits at `separator`: an empty text gives no entries, a separator at the very end gives no
// empty last entry, two separators in a row give an empty entry between them.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

// Joins `parts` with `separator`.
Text Join(const std::vector<std::string_view>& parts, std::string_view separator);

}  // namespace cheyu::textops
