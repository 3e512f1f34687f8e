#include "net/http_status.h"

#include <charconv>

namespace cheyu {

int HttpStatusOf(std::string_view headerBlock) {
  if (headerBlock.substr(0, 5) != "HTTP/") return 0;
  std::size_t space = headerBlock.find(' ');
  if (space == std::string_view::npos) return 0;
  std::string_view rest = headerBlock.substr(space + 1, 3);
  int code = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), code);
  if (error != std::errc() || end != rest.data() + 3) return 0;
  return code;
}

}  // namespace cheyu
