#include "text/gbk_text.h"

namespace cheyu {
namespace {

constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

// Lead bytes only; CR LF counts as one character where templates are cut, but a match may
// start on its LF as on any single byte.
std::size_t LeadLength(std::string_view text, std::size_t pos) {
  return (static_cast<unsigned char>(text[pos]) >= 0x81 && pos + 1 < text.size()) ? 2 : 1;
}

}  // namespace

bool ContainsGbk(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return !haystack.empty();
  std::size_t boundary = 0;  // the character boundary at or after the last examined position
  std::size_t from = 0;
  while (true) {
    std::size_t hit = haystack.find(needle, from);
    if (hit == std::string_view::npos) return false;
    while (boundary < hit) boundary += LeadLength(haystack, boundary);
    if (boundary == hit) return true;
    from = hit + 1;
  }
}

std::string_view TrimSpaces(std::string_view text) {
  std::size_t begin = 0;
  while (true) {
    if (begin < text.size() && text[begin] == ' ') {
      ++begin;
    } else if (text.substr(begin, 2) == kFullWidthSpace) {
      begin += 2;
    } else {
      break;
    }
  }
  // Walk the characters so that a trailing A1 A1 is only removed when it is one character.
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < text.size();) {
    std::size_t len = LeadLength(text, pos);
    std::string_view ch = text.substr(pos, len);
    pos += len;
    if (ch != " " && ch != kFullWidthSpace) end = pos;
  }
  return text.substr(begin, end - begin);
}

Text NarrowFullWidth(std::string_view text) {
  Text out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t len = LeadLength(text, pos);
    const unsigned char second = len == 2 ? static_cast<unsigned char>(text[pos + 1]) : 0;
    if (static_cast<unsigned char>(text[pos]) == 0xA3 &&
        ((second >= 0xB0 && second <= 0xB9) || (second >= 0xC1 && second <= 0xDA) ||
         (second >= 0xE1 && second <= 0xFA))) {
      out.push_back(static_cast<char>(second - 0x80));  // A3 B0 "０" is 0x30 "0"
    } else {
      out.append(text.substr(pos, len));
    }
    pos += len;
  }
  return out;
}

std::vector<std::string_view> CutAtBars(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '|') {
      pieces.push_back(text.substr(start, pos - start));
      start = ++pos;
    } else {
      pos += LeadLength(text, pos);
    }
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

}  // namespace cheyu
