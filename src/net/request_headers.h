#pragma once
// The header texts of an HTTP request and answer, as the client builds and reads them. A header
// text is lines "Name: value" separated by CR LF, with no CR LF after the last line.
#include <string_view>

#include "net/cookies.h"
#include "text/text.h"

namespace cheyu {

// The agent string sent when no "User-Agent:" line is given.
inline constexpr std::string_view kDefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// The agent for a request with these caller header lines: the value of its "User-Agent:" line,
// or kDefaultAgent when it has none.
Text AgentString(std::string_view headers);

// Appends the default lines the caller's text does not carry (names searched anywhere, letter
// case ignored): Accept, Referer (the request's own URL), Accept-Language and, for a POST
// (method code 1), Content-Type. An empty text starts as "Accept: */*".
Text CompleteHeaders(std::string_view headers, std::string_view url, int method);

// Capitalises the first letter of each dash-separated word of every header name; lines without
// ":" are dropped.
Text FixHeaderNames(std::string_view headers);

// Appends the Cookie line for `cookies` (a text holding "Cookie:" goes in as its own line), cut
// at its first line break.
Text AppendCookieLine(std::string_view headers, std::string_view cookies);

// The cookies an answer sets: name=value of each "Set-Cookie" line (exact letter case) of a raw
// header block, joined by "; ", attributes left out.
CookieText ReturnedCookies(std::string_view headerBlock);

}  // namespace cheyu
