#pragma once
// The platform's code-page tables: code page 936 (GBK) and UTF-8 through UTF-32 code points.
#include <string>
#include <string_view>

namespace cheyu::codepage {

// GBK bytes -> code points; a byte sequence that is not GBK gives U+003F "?" per bad byte.
std::u32string GbkDecode(std::string_view gbk);
// Code points -> GBK; a code point that GBK cannot hold becomes "?".
std::string GbkEncode(std::u32string_view cps);
// UTF-8 bytes -> code points; a malformed sequence gives U+FFFD per bad byte.
std::u32string Utf8Decode(std::string_view utf8);
std::string Utf8Encode(std::u32string_view cps);

}  // namespace cheyu::codepage
