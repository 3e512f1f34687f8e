#pragma once
// UTF-16 and code points: the one place where surrogate pairs are joined and split.
#include <string>
#include <string_view>

namespace cheyu::utf16 {

// A surrogate pair gives its one code point; a lone surrogate stays the code point it is.
std::u32string Decode(std::u16string_view utf16);
// Code points past U+FFFF become a surrogate pair; a value past U+10FFFF becomes U+FFFD.
std::u16string Encode(std::u32string_view cps);

}  // namespace cheyu::utf16
