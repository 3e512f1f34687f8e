#include "text/encoding.h"

#include "text/codepage.h"
#include "text/utf16.h"

namespace cheyu {
namespace {

bool IsSafeByte(unsigned char b) {
  return (b >= 0x2D && b <= 0x39 && b != '/') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

}  // namespace

Text UrlEncode(std::string_view text, bool keepSafe, bool asUtf8) {
  if (text.empty()) return {};
  std::string bytes = asUtf8 ? GbkToUtf8(text) : std::string(text);
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text out;
  out.reserve(bytes.size() * 3);
  for (unsigned char b : bytes) {
    if (keepSafe && IsSafeByte(b)) {
      out.push_back(static_cast<char>(b));
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0x0F]);
    }
  }
  return out;
}

std::string GbkToUtf8(std::string_view gbk) {
  return codepage::Utf8Encode(codepage::GbkDecode(gbk));
}

Text Utf8ToGbk(std::string_view utf8) {
  if (utf8.empty()) return {};
  Text out = codepage::GbkEncode(codepage::Utf8Decode(utf8));
  if (auto nul = out.find('\0'); nul != Text::npos) out.resize(nul);
  return out;
}

std::u16string GbkToUtf16(std::string_view gbk) { return utf16::Encode(codepage::GbkDecode(gbk)); }

Text Utf16ToGbk(std::u16string_view utf16) { return codepage::GbkEncode(utf16::Decode(utf16)); }

}  // namespace cheyu
