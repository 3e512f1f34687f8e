#pragma once
// The one synchronous HTTP/HTTPS call of the system. Each call opens and closes its own
// connection; the only thing shared between calls is the process-wide cookie store used by calls
// that pass no cookie text.
#include <string>

#include "net/cookies.h"
#include "text/text.h"

namespace cheyu {

// Method codes; a code outside 0-7 is sent as GET.
using HttpMethod = int;
inline constexpr HttpMethod kHttpGet = 0;
inline constexpr HttpMethod kHttpPost = 1;
inline constexpr HttpMethod kHttpHead = 2;
inline constexpr HttpMethod kHttpPut = 3;
inline constexpr HttpMethod kHttpOptions = 4;
inline constexpr HttpMethod kHttpDelete = 5;
inline constexpr HttpMethod kHttpTrace = 6;
inline constexpr HttpMethod kHttpConnect = 7;

// Sends one request and returns the answer body (whatever its status); empty when no answer
// came. Parameters after `url`:
//  method          verb code.
//  bodyText        body, used when `bodyBytes` is empty; GET sends no body.
//  cookies         null: the process-wide cookie store supplies and keeps the cookies.
//                  Given (even empty): the store is not used, the text goes out as the Cookie
//                  line, and with `mergeCookies` it comes back merged with the answer's cookies.
//  returnedCookies cookies the answer set (merged as above when that applies).
//  headers         extra header lines, CR LF separated; default lines are appended behind them.
//  returnedHeaders raw header block of the final answer (after redirects).
//  noRedirect      do not follow redirects.
//  bodyBytes       body; wins over `bodyText` when not empty.
//  proxy           proxy address (or "scheme=address" list); empty: direct connection.
//  mergeCookies, completeHeaders (append default lines), fixHeaderCase (capitalise names).
Bytes HttpRequest(const Text& url, HttpMethod method = kHttpGet, const Text& bodyText = {},
                  CookieText* cookies = nullptr, CookieText* returnedCookies = nullptr,
                  const Text& headers = {}, Text* returnedHeaders = nullptr,
                  bool noRedirect = false, const Bytes& bodyBytes = {}, const Text& proxy = {},
                  bool mergeCookies = true, bool completeHeaders = true, bool fixHeaderCase = true);

// An extra CA certificate file (PEM) trusted besides the system's certificates, for every later
// request; empty: the system's certificates only. Set once at start from the settings.
void SetHttpCaBundle(const std::string& path);

// Limits every request keeps, so that a peer that accepts a connection and never answers
// cannot hold a worker (and the program's exit) for ever: the connection must be made within
// 60 s, and a transfer that moves no byte for 60 s is given up (a failed call).
inline constexpr long kHttpConnectLimitMs = 60000;
inline constexpr long kHttpStallLimitSeconds = 60;

// Ends every request in flight at once (each fails): the program is closing. Requests started
// later fail at once too, until ResumeHttpRequests. The process-wide state calls it when it
// ends, after asking its workers to stop, and resumes once they have all ended.
void AbortHttpRequests();
void ResumeHttpRequests();

}  // namespace cheyu
