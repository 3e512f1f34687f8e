#pragma once
// 采集号段: the released segments of the authority, plate type and period chosen on the site's
// page, page by page into 超级列表框1.
#include <stop_token>
#include <vector>

#include "harvest/harvest_paging.h"
#include "harvest/harvest_port.h"
#include "lists/segment_list.h"
#include "net/json_document.h"
#include "text/text.h"

namespace cheyu {

// "&glbm=" + glbm + "&hpzl=" + hpzl + "&startTime=" + startTime + "&endTime=" + endTime, the
// values as read from the page (not URL-encoded).
Text SegmentFormSuffix(const Text& glbm, const Text& hpzl, const Text& startTime,
                       const Text& endTime);

// The rows of one page: `content` is its "content" array of n entries.
std::vector<SegmentRow> SegmentRowsOfPage(const JsonDocument& content, int n);

// What a harvest does to the ticks of the rows it replaces.
enum class SegmentTicks {
  Cleared,  // 采集号段: every row comes unticked
  Kept,     // a harvest on a schedule: a row that comes again as it was keeps its tick
};

// Appends the rows of page 1, 2, … of `url` (base + the segment endpoint) until a page has no
// content, emptying the list once page 1 has been read; logs the count and the end line and
// enables 按钮3 again. A page that cannot be read ends the harvest with a line that says so in
// place of the end line (the rows taken before it stay). Every argument is the worker's own;
// `maxPages` is the paging guard's limit. With SegmentTicks::Kept a row of the same segment and
// release time as a row ticked before the harvest comes ticked.
void SegmentHarvestWorker(Text url, Text cookies, Text formSuffix, SegmentList& list,
                          HarvestPort& controls, std::stop_token stop = {},
                          long maxPages = kMaxHarvestPages,
                          SegmentTicks ticks = SegmentTicks::Cleared);

}  // namespace cheyu
