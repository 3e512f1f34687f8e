#pragma once
// The columns of the two lists, in their order: the header (UTF-8) and the width in pixels. The
// window and the list models both read them from here.
#include <span>

namespace cheyu {

struct ListColumn {
  const char* header;  // UTF-8
  int width;           // pixels
};

// 超级列表框1, the harvested segments.
inline constexpr ListColumn kSegmentColumns[] = {{"号段", 200}, {"投放时间", 160}};

// 超级列表框3, the numbers to query.
// 靓号分 comes after the columns of the list itself, drawn from the plate (and ★ when starred).
inline constexpr ListColumn kQueryColumns[] = {
    {"Id", 50}, {"号牌", 125}, {"投放日期", 190}, {"靓号分", 70}};
inline constexpr int kScoreColumn = 3;

using ListColumns = std::span<const ListColumn>;

}  // namespace cheyu
