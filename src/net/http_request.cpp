#include "net/http_request.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "net/curl_share.h"
#include "net/proxy_list.h"
#include "net/request_headers.h"
#include "net/url_parts.h"
#include "text/text_ops.h"

namespace cheyu {
namespace {

constexpr const char* kVerbs[] = {"GET",     "POST",   "HEAD",  "PUT",
                                  "OPTIONS", "DELETE", "TRACE", "CONNECT"};
constexpr long kMaxRedirects = 20;

// Raised by AbortHttpRequests; a request ends when it differs from what it was at its start.
std::atomic<std::uint64_t> g_abortEpoch = 0;
// Set from AbortHttpRequests until ResumeHttpRequests: every request, also one that starts
// meanwhile, ends at once.
std::atomic<bool> g_aborting = false;

// Progress callback: a non-zero answer ends the transfer (the program is closing).
int OnProgress(void* startEpoch, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return g_aborting.load() || g_abortEpoch.load() != *static_cast<const std::uint64_t*>(startEpoch)
             ? 1
             : 0;
}

std::mutex g_caMutex;
std::string g_caBundle;

std::string CaBundle() {
  std::lock_guard lock(g_caMutex);
  return g_caBundle;
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// What comes back while the transfer runs.
struct Answer {
  Bytes body;
  Text headerBlock;  // of the latest answer only: a new status line starts it afresh
  bool headersComplete = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<Answer*>(user)->body.append(data, size * count);
  return size * count;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    answer->headerBlock.clear();
    answer->headersComplete = false;
  }
  if (line == "\r\n" || line == "\n") answer->headersComplete = true;
  // Lines of the block always end in CR LF, also from a server that ends them in LF alone.
  if (line.ends_with('\n')) line.remove_suffix(line.ends_with("\r\n") ? 2 : 1);
  answer->headerBlock.append(line).append("\r\n");
  return size * count;
}

// curl refuses a URL holding spaces or control bytes; the platform sent them escaped.
Text EscapeForCurl(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text out;
  for (char ch : path) {
    auto b = static_cast<unsigned char>(ch);
    if (b <= 0x20 || b == 0x7F) {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
}

bool Append(HeaderList& list, const std::string& line) {
  curl_slist* next = curl_slist_append(list.get(), line.c_str());
  if (!next) return false;
  // The list grew in place: `next` is its head (a new one when it was empty), so it takes over.
  static_cast<void>(list.release());
  list.reset(next);
  return true;
}

// The header text as curl's list: exactly these lines, plus removals of the defaults curl would
// add on its own for names the text does not carry.
bool BuildHeaderList(std::string_view headerText, bool viaProxy, HeaderList& list) {
  bool has[4] = {};
  static constexpr std::string_view kDefaults[4] = {"Accept", "Content-Type", "Expect",
                                                    "Proxy-Connection"};
  for (std::string_view line : textops::Split(headerText, "\r\n")) {
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string_view name = line.substr(0, colon);
    for (size_t i = 0; i < 4; ++i) {
      if (name.size() == kDefaults[i].size() && textops::FindNoCase(name, kDefaults[i]) == 0) {
        has[i] = true;
      }
    }
    // curl reads "Name:" with nothing after it as "do not send Name"; "Name;" sends it empty.
    std::string entry(line);
    if (textops::TrimSpaces(line.substr(colon + 1)).empty()) {
      entry = std::string(name) + ";";
    }
    if (!Append(list, entry)) return false;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (i == 3 && !viaProxy) continue;
    if (!has[i] && !Append(list, std::string(kDefaults[i]) + ":")) return false;
  }
  return true;
}

// What a request's inputs make of its URL and header lines, before any handle exists.
struct Prepared {
  // The inputs it was made from.
  Text url;
  HttpMethod method = kHttpGet;
  Text headers;
  std::optional<CookieText> cookies;
  Text proxy;
  bool completeHeaders = false;
  bool fixHeaderCase = false;
  // What they make.
  bool secure = false;
  Text agent;
  Text target;
  Text proxyAddress;
  HeaderList list;
};

bool SameInputs(const Prepared& p, const Text& url, HttpMethod method, const Text& headers,
                const CookieText* cookies, const Text& proxy, bool completeHeaders,
                bool fixHeaderCase) {
  return p.method == method && p.completeHeaders == completeHeaders &&
         p.fixHeaderCase == fixHeaderCase && p.cookies.has_value() == (cookies != nullptr) &&
         (!cookies || *p.cookies == *cookies) && p.url == url && p.headers == headers &&
         p.proxy == proxy;
}

// The preparation of the request, null when its header lines cannot be had. A worker sends the
// same few requests (a token, then a query) row after row with the same lines, so each thread
// keeps its latest few preparations and uses one again for the same inputs; the handle, body and
// answer are new for every call.
const Prepared* Prepare(const Text& url, HttpMethod method, const Text& headers,
                        const CookieText* cookies, const Text& proxy, bool completeHeaders,
                        bool fixHeaderCase) {
  constexpr std::size_t kKept = 4;
  thread_local std::deque<Prepared> kept;
  for (const Prepared& p : kept) {
    if (SameInputs(p, url, method, headers, cookies, proxy, completeHeaders, fixHeaderCase)) {
      return &p;
    }
  }
  Prepared p;
  p.secure = textops::LowerGbk(url.substr(0, 8)) == "https://";
  p.agent = AgentString(headers);
  p.agent = p.agent.substr(0, p.agent.find_first_of("\r\n"));  // a header value holds no line break

  p.target = (p.secure ? "https://" : "http://") + UrlHost(url, false) + ":" +
             std::to_string(UrlPort(url)) + EscapeForCurl(UrlPath(url));

  Text headerText = headers;
  if (completeHeaders) headerText = CompleteHeaders(headerText, url, method);
  if (fixHeaderCase) headerText = FixHeaderNames(headerText);
  if (cookies) headerText = AppendCookieLine(headerText, *cookies);

  if (!proxy.empty()) {
    // The platform's rule: a plain request is proxied for http only, a secure one for every
    // scheme the list names.
    p.proxyAddress =
        ProxyForScheme(p.secure ? proxy : "http=" + proxy, p.secure ? "https" : "http");
  }
  if (!BuildHeaderList(headerText, !p.proxyAddress.empty(), p.list)) return nullptr;
  p.url = url;
  p.method = method;
  p.headers = headers;
  if (cookies) p.cookies = *cookies;
  p.proxy = proxy;
  p.completeHeaders = completeHeaders;
  p.fixHeaderCase = fixHeaderCase;
  if (kept.size() == kKept) kept.pop_back();
  kept.push_front(std::move(p));
  return &kept.front();
}

}  // namespace

void SetHttpCaBundle(const std::string& path) {
  std::lock_guard lock(g_caMutex);
  g_caBundle = path;
}

Bytes HttpRequest(const Text& url, HttpMethod method, const Text& bodyText, CookieText* cookies,
                  CookieText* returnedCookies, const Text& headers, Text* returnedHeaders,
                  bool noRedirect, const Bytes& bodyBytes, const Text& proxy, bool mergeCookies,
                  bool completeHeaders, bool fixHeaderCase) {
  if (method < 0 || method > 7) method = kHttpGet;
  const Prepared* prepared =
      Prepare(url, method, headers, cookies, proxy, completeHeaders, fixHeaderCase);
  if (!prepared) return {};
  const Bytes& body = bodyBytes.empty() ? bodyText : bodyBytes;

  curl::EnsureGlobalInit();
  EasyHandle easy(curl_easy_init());
  if (!easy) return {};
  CURL* c = easy.get();

  Answer answer;
  curl_easy_setopt(c, CURLOPT_URL, prepared->target.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, prepared->agent.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, prepared->list.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &answer);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, noRedirect ? 0L : 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
  // "" also ignores *_proxy variables
  curl_easy_setopt(c, CURLOPT_PROXY, prepared->proxyAddress.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, kHttpConnectLimitMs);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kHttpStallLimitSeconds);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  const std::uint64_t startEpoch = g_abortEpoch.load();
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &startEpoch);
  if (g_aborting.load()) return {};  // the program is closing: this one does not go out

  std::string caBundle = CaBundle();
  if (!caBundle.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, caBundle.c_str());

  if (!cookies) {
    curl_easy_setopt(c, CURLOPT_SHARE, curl::SharedCookieStore());
    curl_easy_setopt(c, CURLOPT_COOKIEFILE, "");  // switches the cookie engine on, reads no file
  }

  switch (method) {
    case kHttpGet:
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
      break;
    case kHttpHead:
      curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
      break;
    case kHttpPost:
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
      break;
    default:
      curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, kVerbs[method]);
      if (!body.empty()) {
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
      }
      break;
  }

  CURLcode rc = curl_easy_perform(c);
  easy.reset();
  // A URL curl cannot take is a request that could not be opened: the caller's texts stay.
  if (rc == CURLE_URL_MALFORMAT) return {};

  // An answer whose headers arrived counts even when its body broke off; a failure before that
  // (no connection, TLS refused, nothing sent back) leaves no answer at all.
  const bool answered = rc == CURLE_OK || ((rc == CURLE_PARTIAL_FILE || rc == CURLE_RECV_ERROR) &&
                                           answer.headersComplete);
  if (!answered) {
    answer.body.clear();
    answer.headerBlock.clear();
  }
  if (returnedHeaders) *returnedHeaders = answer.headerBlock;
  // The answer's cookies are read only for a caller that takes or merges them.
  if (returnedCookies || (cookies && mergeCookies)) {
    CookieText received = ReturnedCookies(answer.headerBlock);
    if (cookies && mergeCookies) received = MergeCookies(*cookies, received);
    if (returnedCookies) *returnedCookies = received;
  }
  return std::move(answer.body);
}

void AbortHttpRequests() {
  g_aborting.store(true);
  g_abortEpoch.fetch_add(1);
}

void ResumeHttpRequests() { g_aborting.store(false); }

}  // namespace cheyu
