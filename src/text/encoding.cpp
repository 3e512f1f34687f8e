#include "text/encoding.h"

#include "text/codepage.h"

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

std::u16string GbkToUtf16(std::string_view gbk) {
  std::u16string out;
  for (char32_t c : codepage::GbkDecode(gbk)) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(char16_t(0xD800 + (c >> 10)));
      out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(char16_t(c));
    }
  }
  return out;
}

Text Utf16ToGbk(std::u16string_view utf16) {
  std::u32string cps;
  cps.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    cps.push_back(c);
  }
  return codepage::GbkEncode(cps);
}

}  // namespace cheyu
