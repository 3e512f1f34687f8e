// Code pages on glibc iconv: "CP936" is glibc's GBK table (0x80 is the euro sign, as on Windows).
#include <errno.h>
#include <iconv.h>

#include <memory>
#include <stdexcept>

#include "text/codepage.h"

namespace cheyu::codepage {
namespace {

constexpr char32_t kQuestion = U'?';
constexpr char32_t kReplacement = U'\uFFFD';

// One converter per thread and direction: iconv_t is not safe to share between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv_open failed: ") + from + " -> " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible; returns false at an invalid or incomplete sequence,
  // leaving `in`/`inLeft` at it.
  bool Run(char*& in, size_t& inLeft, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[4096];
    while (inLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      size_t r = iconv(cd_, &in, &inLeft, &dst, &dstLeft);
      out.append(buffer, dst - buffer);
      if (r == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t cd_;
};

std::u32string FromBytes(const std::string& raw) {
  std::u32string out(raw.size() / 4, U'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    auto b = reinterpret_cast<const unsigned char*>(raw.data()) + 4 * i;
    out[i] = char32_t(b[0]) | char32_t(b[1]) << 8 | char32_t(b[2]) << 16 | char32_t(b[3]) << 24;
  }
  return out;
}

std::u32string Decode(Converter& conv, std::string_view input, char32_t bad) {
  std::u32string out;
  out.reserve(input.size());
  std::string raw;
  char* in = const_cast<char*>(input.data());
  size_t left = input.size();
  while (left > 0) {
    // ASCII needs no table.
    if (static_cast<unsigned char>(*in) < 0x80) {
      out.push_back(static_cast<unsigned char>(*in));
      ++in;
      --left;
      continue;
    }
    // Convert the run up to the next ASCII byte in one call.
    size_t run = 0;
    while (run < left && static_cast<unsigned char>(in[run]) >= 0x80) ++run;
    // A GBK trail byte may be ASCII (0x40-0x7E), so include one byte after the run.
    if (run < left) ++run;
    size_t runLeft = run;
    raw.clear();
    bool ok = conv.Run(in, runLeft, raw);
    out += FromBytes(raw);
    left -= run - runLeft;
    if (!ok) {
      out.push_back(bad);
      ++in;
      --left;
    }
  }
  return out;
}

}  // namespace

std::u32string GbkDecode(std::string_view gbk) {
  thread_local Converter conv("UTF-32LE", "CP936");
  return Decode(conv, gbk, kQuestion);
}

std::u32string Utf8Decode(std::string_view utf8) {
  thread_local Converter conv("UTF-32LE", "UTF-8");
  return Decode(conv, utf8, kReplacement);
}

std::string GbkEncode(std::u32string_view cps) {
  thread_local Converter conv("CP936", "UTF-32LE");
  std::string out;
  out.reserve(cps.size() * 2);
  for (char32_t cp : cps) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    // One code point at a time, so that one that GBK lacks becomes "?" and nothing else is lost.
    char bytes[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF),
                     char((cp >> 24) & 0xFF)};
    char* in = bytes;
    size_t left = 4;
    size_t before = out.size();
    // glibc writes nothing at all for some code points it cannot map (the tags
    // U+E0000-U+E007F): those become "?" as well, so no character vanishes.
    if (!conv.Run(in, left, out) || out.size() == before) {
      out.resize(before);
      out.push_back('?');
    }
  }
  return out;
}

std::string Utf8Encode(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace cheyu::codepage
