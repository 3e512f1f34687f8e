#include "app/regions/region_catalogue.h"

#include <array>
#include <string_view>

namespace cheyu {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Province codes of the public service sites, one per region row.
constexpr std::array<const char*, 53> kSiteCodes = {
    "bj", "tj", "he", "sx", "nm", "ln", "jl", "hl", "sh", "js", "js", "js", "js", "js",
    "js", "js", "js", "js", "js", "js", "js", "js", "zj", "zj", "zj", "zj", "zj", "zj",
    "zj", "zj", "zj", "zj", "zj", "ah", "fj", "jx", "sd", "ha", "hb", "hn", "gd", "gx",
    "hi", "cq", "sc", "gz", "yn", "xz", "sn", "gs", "qh", "nx", "xj"};

Text Replace(const Text& text, const Text& from, const Text& to) {
  Text out;
  size_t pos = 0;
  for (size_t hit; (hit = text.find(from, pos)) != Text::npos; pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out += to;
  }
  out.append(text, pos);
  return out;
}

}  // namespace

Bytes Base64Decode(const Text& text) {
  // Spaces (ASCII and the GBK ideographic space A1 A1) first, then CR LF pairs.
  Text s = Replace(Replace(text, " ", ""), "\xA1\xA1", "");
  s = Replace(s, "\r\n", "");
  const size_t groups = (s.size() + 3) / 4;
  Bytes out;
  out.reserve(groups * 3);
  for (size_t g = 0; g < groups; ++g) {
    int v[4] = {0, 0, 0, 0};
    size_t stop = 4;  // the position (0-based) where the reading of this group stopped
    for (size_t k = 0; k < 4; ++k) {
      size_t i = g * 4 + k;
      if (i >= s.size()) continue;  // past the end reads as 0
      size_t pos = kAlphabet.find(s[i]);
      if (pos == std::string_view::npos) {
        stop = k;
        break;
      }
      v[k] = static_cast<int>(pos);
    }
    out.push_back(static_cast<char>(v[0] * 4 + v[1] / 16));
    out.push_back(static_cast<char>((v[1] % 16) * 16 + v[2] / 4));
    out.push_back(static_cast<char>((v[2] % 4) * 64 + v[3]));
    // A stop in the last group at 1-based position k (3 or 4) shortens the result by 5 - k.
    if (g + 1 == groups && stop < 4) {
      size_t k1 = stop + 1;
      size_t cut = k1 <= 5 ? 5 - k1 : 0;
      out.resize(out.size() >= cut ? out.size() - cut : 0);
    }
  }
  return out;
}

std::vector<Text> SplitLines(const Text& text, const Text& separator) {
  std::vector<Text> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t hit = text.find(separator, pos);
    if (hit == Text::npos) {
      out.push_back(text.substr(pos));
      break;
    }
    out.push_back(text.substr(pos, hit - pos));
    pos = hit + separator.size();
  }
  return out;
}

std::vector<Text> RegionCatalogue() { return SplitLines(Base64Decode(RegionListData)); }

Text BuiltInSiteAddressText() {
  Text out;
  for (size_t i = 0; i < kSiteCodes.size(); ++i) {
    if (i) out += "\r\n";
    out += "http://";
    out += kSiteCodes[i];
    out += ".122.gov.cn";
  }
  return out;
}

SiteTable BuildSiteTable(const Text& addressText) {
  return SplitLines(Replace(addressText, "http", "https"));
}

SiteTable SiteTableFromSetting(const Text& setting, size_t regionCount) {
  Text normal = Replace(setting, "\r\n", "\n");
  SiteTable lines = SplitLines(normal, "\n");
  for (auto& l : lines) {
    while (!l.empty() && l.back() == '/') l.pop_back();
  }
  if (lines.size() == 1) return SiteTable(regionCount, lines[0]);
  return lines;
}

bool InSiteRange(int index, const SiteTable& sites) {
  return index >= 0 && static_cast<size_t>(index) < sites.size();
}

}  // namespace cheyu
