#include "net/url_parts.h"

#include "text/text_ops.h"

namespace cheyu {
namespace {

using textops::LowerGbk;

// Where the host begins in `lower` (a URL in lower case): after a leading "https://", else after
// the first "http://", else at the start (no scheme given).
size_t HostStart(std::string_view lower, bool* hasScheme) {
  if (lower.starts_with("https://")) {
    *hasScheme = true;
    return 8;
  }
  size_t p = lower.find("http://");
  *hasScheme = p != std::string_view::npos;
  return *hasScheme ? p + 7 : 0;
}

}  // namespace

Text UrlHost(std::string_view url, bool withPort) {
  Text lower = LowerGbk(url);
  if (lower.empty() || lower.back() != '/') lower.push_back('/');
  bool hasScheme = false;
  size_t start = HostStart(lower, &hasScheme);
  Text host = lower.substr(start, lower.find('/', start) - start);
  if (!withPort) host = host.substr(0, host.find(':'));
  return host;
}

int UrlPort(std::string_view url) {
  Text host = UrlHost(url, true);
  size_t colon = host.rfind(':');
  if (colon == Text::npos) {
    return textops::FindNoCase(url.substr(0, 5), "https") == 0 ? 443 : 80;
  }
  long port = 0;
  for (size_t i = colon + 1; i < host.size() && host[i] >= '0' && host[i] <= '9'; ++i) {
    port = port * 10 + (host[i] - '0');
    if (port > 65535) return 0;  // no such port: the connection fails
  }
  return static_cast<int>(port);
}

Text UrlPath(std::string_view url) {
  Text host = UrlHost(url, false);
  Text lower = LowerGbk(url);
  // The host is looked for from where UrlHost took it, so a short host such as "h" or "tp" is
  // not found inside the scheme text itself.
  bool hasScheme = false;
  size_t from = HostStart(lower, &hasScheme);
  size_t at = lower.find(host, from);
  if (at == Text::npos) return "/";
  size_t slash = url.find('/', at);
  if (slash == std::string_view::npos) return "/";
  return Text(url.substr(slash));
}

}  // namespace cheyu
