#pragma once
// Proxy lists in the platform's form: entries separated by spaces or ";", each "scheme=address"
// for one scheme or a plain "address" for every scheme.
#include <string_view>

#include "text/text.h"

namespace cheyu {

// The proxy address `list` names for `scheme` ("http" or "https"); empty means a direct
// connection.
Text ProxyForScheme(std::string_view list, std::string_view scheme);

}  // namespace cheyu
