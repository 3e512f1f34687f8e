#include "net/proxy_list.h"

#include "text/text_ops.h"

namespace cheyu {

Text ProxyForScheme(std::string_view list, std::string_view scheme) {
  Text anyScheme;
  size_t pos = 0;
  while (pos < list.size()) {
    size_t end = list.find_first_of(" ;", pos);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty()) continue;
    size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      if (anyScheme.empty()) anyScheme = entry;
    } else if (entry.substr(0, eq).size() == scheme.size() &&
               textops::FindNoCase(entry.substr(0, eq), scheme) == 0) {
      return Text(entry.substr(eq + 1));
    }
  }
  return anyScheme;
}

}  // namespace cheyu
