#pragma once
// 分享收藏: the starred plates as one picture to send to family, each plate drawn as it looks on
// the car with its result and its note, under the region and the day. This is the sheet's
// content and where each part stands, in pixels; the GUI paints it as it stands.
#include <optional>
#include <vector>

#include "candidates/plate_face.h"
#include "lists/query_list.h"
#include "lists/result_kind.h"
#include "lists/row_status.h"
#include "lists/shortlist.h"
#include "text/text.h"

namespace cheyu {

// The day the sheet is made, local time.
struct SheetDate {
  int year = 0, month = 0, day = 0;
};

// A starred plate with what the list says of it: the result of its row (the first row that has
// an answer when the plate is in the list more than once); nothing when no row holds it now.
struct StarredPlate {
  Text plate;
  Text note;
  std::optional<ResultKind> result;
  friend bool operator==(const StarredPlate&, const StarredPlate&) = default;
};

// Every starred plate in the order it was starred, one pass over the list.
std::vector<StarredPlate> StarredResults(const Shortlist& shortlist, const QueryList& list);

// "可用", "占用", "逾期", "未得结果", "未查询", or "不在列表中" (GBK).
Text StatusText(const std::optional<ResultKind>& result);
// The colour the status is written in: green available, red occupied, blue overdue as the rows
// are, darkened to be read on white; grey for the rest.
Colour StatusColour(const std::optional<ResultKind>& result);

struct SheetText {
  Text text;  // GBK
  Colour colour = kColourBlack;
  PlateBox box;  // pixels
  int pixelSize = 14;
  bool bold = false;
  bool wrap = false;  // lines broken at the box's width
};

struct SheetPlate {
  Text plate;
  PlateBox box;  // pixels, in the proportions of the plate's face
};

struct ShareSheet {
  int width = 0, height = 0;  // pixels, on a white ground
  std::vector<SheetText> texts;
  std::vector<SheetPlate> plates;
};

// The sheet of `plates` (none: no sheet is made; the caller says so): the title with the
// count, the region (when one is chosen) and the date, then a row per plate with its picture on
// the left, its status and its note ("备注：…", none without a note) on the right.
ShareSheet LayOutShareSheet(const std::vector<StarredPlate>& plates, const Text& region,
                            SheetDate date);

// The file name a save of the sheet proposes: "收藏号牌_<region>_<yyyyMMdd>.png", the region
// without the characters a file name cannot hold (left out when none is chosen).
Text ShareFileName(const Text& region, SheetDate date);

}  // namespace cheyu
