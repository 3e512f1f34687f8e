#pragma once
// Checks of a user's file before cheyu-cli rewrites it: only text it can read back whole.
#include <cstddef>
#include <optional>
#include <string_view>

namespace cheyu {

enum class FileEncoding { Utf8, Gbk };

// The 1-based number of the first line (lines end in LF) that holds a NUL byte or bytes that
// are not valid in `encoding`; nothing when every byte is readable text.
std::optional<std::size_t> FirstUnreadableLine(std::string_view bytes, FileEncoding encoding);

// `line` without leading and trailing spaces, ASCII and full-width, in the given encoding
// (the bytes must have passed FirstUnreadableLine).
std::string_view TrimLine(std::string_view line, FileEncoding encoding);

}  // namespace cheyu
