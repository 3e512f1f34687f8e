#pragma once
// The status code of an answer, read from the header block HttpRequest hands back.
#include <string_view>

namespace cheyu {

// The code of the status line ("HTTP/1.1 500 Internal Server Error" gives 500); 0 when the
// block holds no status line (no answer came).
int HttpStatusOf(std::string_view headerBlock);

// An answer whose status says the request failed (4xx, 5xx).
inline bool IsHttpError(int status) { return status >= 400; }

}  // namespace cheyu
