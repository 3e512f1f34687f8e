#pragma once
// How this system splits a request URL into host, port and path. These are the client's own
// rules (a missing scheme means http, the host is lowered, the path keeps its letter case), not
// those of a URL library, so other subsystems that need the same split use these.
#include <string_view>

#include "text/text.h"

namespace cheyu {

// The host in lower case; with `withPort` followed by ":" and the port when the URL names one.
Text UrlHost(std::string_view url, bool withPort = false);

// The port named after the host, else 443 for a URL beginning with "https" (any case), else 80.
int UrlPort(std::string_view url);

// The object path and query to request, in the URL's own letter case; "/" when there is none.
Text UrlPath(std::string_view url);

}  // namespace cheyu
