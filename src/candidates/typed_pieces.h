#pragma once
// What the user types into 包含, 不包含 and 号码规律: pieces separated by ",", "，", "、", "；" or
// ";" (what a Chinese input method gives), each trimmed of spaces, with full-width digits and
// letters read as ASCII.
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu {

struct TypedPiece {
  std::string_view typed;  // as typed, trimmed: what a message names
  Text text;               // what is read: full-width digits and letters as ASCII
};

// A separator at the very end gives no piece, and a piece that only spaces make non-empty is no
// piece; two separators in a row, or one at the start, give an empty piece. No text, no piece.
std::vector<TypedPiece> SplitTyped(std::string_view text);

// The character at 0-based character index `index` of `text`; empty past its end.
std::string_view CharacterAt(std::string_view text, std::size_t index);

}  // namespace cheyu
