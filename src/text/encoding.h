#pragma once
// Conversions between the system's GBK text, UTF-8 and UTF-16, and URL encoding.
#include <string>
#include <string_view>

#include "text/text.h"

namespace cheyu {

// Percent-encodes the GBK bytes of `text`, or its UTF-8 form with `asUtf8`.
// With `keepSafe` the bytes "-", ".", "0"-"9", "A"-"Z", "a"-"z" are copied as they are.
Text UrlEncode(std::string_view text, bool keepSafe = false, bool asUtf8 = false);

// The UTF-8 form of a GBK text (without a terminating NUL).
std::string GbkToUtf8(std::string_view gbk);

// A GBK text from UTF-8 bytes; what GBK cannot hold becomes "?", the text ends at the first NUL.
Text Utf8ToGbk(std::string_view utf8);

// True when Utf8ToGbk then GbkToUtf8 gives `utf8` back unchanged: well-formed UTF-8 without a
// NUL whose every character GBK holds and reads back as itself. Such a text may be worked on as
// it is wherever the system would take it through GBK first.
bool RoundTripsThroughGbk(std::string_view utf8);

// The text after a leading UTF-8 byte-order mark (the whole text when it has none). Pages and
// answers in UTF-8 may start with one; it is no part of what they say.
std::string_view WithoutUtf8Mark(std::string_view utf8);

// The GUI's edge: GBK <-> UTF-16 (QString holds UTF-16).
std::u16string GbkToUtf16(std::string_view gbk);
Text Utf16ToGbk(std::u16string_view utf16);

// Every text of the system is written once in the source as UTF-8 and used as GBK:
// Gbk("筛选完毕！") or "筛选完毕！"_gbk.
inline Text Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

inline namespace literals {
inline Text operator""_gbk(const char* s, std::size_t n) { return Utf8ToGbk({s, n}); }
}  // namespace literals

}  // namespace cheyu
