#pragma once
// Text is GBK (code page 936) bytes; Bytes is raw bytes (bodies, file contents).
#include <string>
#include <string_view>

namespace cheyu {

using Text = std::string;
using Bytes = std::string;

}  // namespace cheyu
