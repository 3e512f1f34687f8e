#pragma once
// 采集号段: the released segments of the authority, plate type and period chosen on the site's
// page, page by page into 超级列表框1.
#include <stop_token>

#include "harvest/harvest_controls.h"
#include "lists/segment_list.h"
#include "text/text.h"

namespace cheyu {

// "&glbm=" + glbm + "&hpzl=" + hpzl + "&startTime=" + startTime + "&endTime=" + endTime, the
// values as read from the page (not URL-encoded).
Text SegmentFormSuffix(const Text& glbm, const Text& hpzl, const Text& startTime,
                       const Text& endTime);

// Empties the list, then appends the rows of page 1, 2, … of `url` (base + the segment
// endpoint) until a page is not JSON or has no content; logs the count and the end line and
// enables 按钮3 again. Every argument is the worker's own.
void SegmentHarvestWorker(Text url, Text cookies, Text formSuffix, SegmentList& list,
                          HarvestControls& controls, std::stop_token stop = {});

}  // namespace cheyu
