#pragma once
// The paging loop both harvests share: page 1, 2, … posted to the site's endpoint with the
// cookie text carried from page to page, until a page is not JSON or has no content.
#include <functional>
#include <stop_token>
#include <vector>

#include "harvest/harvest_controls.h"
#include "net/json_document.h"
#include "text/text.h"

namespace cheyu {

// A site that never answers with an empty page is stopped after this many pages.
inline constexpr long kMaxHarvestPages = 10000;

struct PagingRules {
  // The members stepped down to from the answer's root, in order ("data", then "list").
  std::vector<Text> path;
  // The count line: "当前共检索到" + total + countLineEnd.
  Text countLineEnd;
  // Whether a totalCount of 0 is logged too (and logged again on the next page).
  bool logZeroTotal = false;
  // Takes the n entries of "content" of one page (the document stepped down to).
  std::function<void(const JsonDocument& page, int n)> takeEntries;
};

enum class PagingEnd {
  Ended,    // a page that was not JSON or had no content
  Guarded,  // the paging guard stopped it (logged)
  Stopped,  // the program is closing
};

// Runs the loop; `cookies` is the cookie text handed over by the click.
PagingEnd HarvestPages(const Text& url, Text cookies, const Text& formSuffix,
                       const PagingRules& rules, HarvestControls& controls, std::stop_token stop,
                       long maxPages = kMaxHarvestPages);

}  // namespace cheyu
