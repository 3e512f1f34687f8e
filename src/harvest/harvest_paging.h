#pragma once
// The paging loop both harvests share: page 1, 2, … posted to the site's endpoint with the
// cookie text carried from page to page, until a page has no content or cannot be read.
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

#include "harvest/harvest_port.h"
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
  // Runs once, when page 1 has been read (before its entries are taken): from here on the
  // harvest replaces what the user had.
  std::function<void()> firstPageRead;
  // Takes the n entries of one page: `content` is its "content" array.
  std::function<void(const JsonDocument& content, int n)> takeEntries;
};

// One page as the site sent it, stepped down to the rules' path.
struct HarvestPage {
  Text totalCount;       // the "totalCount" member as text (empty when missing)
  JsonDocument content;  // the "content" array (an empty document when missing)
  int entries = 0;       // its elements
};

// The page in `answer` (UTF-8 JSON), resolved once; nullopt when the answer is not the page
// JSON the site sends: not JSON, or a step of `path` that is not an object, or a "content"
// that is not an array. A page without "content" has no entries.
std::optional<HarvestPage> ReadHarvestPage(const Bytes& answer, const std::vector<Text>& path);

enum class PagingEnd {
  Ended,       // a page without content: the harvest is complete
  Guarded,     // the paging guard stopped it (logged)
  Stopped,     // the program is closing
  Unreadable,  // a page brought no answer, an HTTP error or no page JSON (not logged)
};

struct PagingResult {
  PagingEnd end = PagingEnd::Ended;
  long pagesTaken = 0;    // pages whose entries were taken
  long entriesTaken = 0;  // entries of those pages
  // The page that could not be read brought an answer without an HTTP error: the site is up but
  // sent something other than its data (the login page of an expired session).
  bool answered = false;
  // The page that could not be read (Unreadable only).
  long failedPage() const { return pagesTaken + 1; }
};

// Runs the loop; `cookies` is the cookie text handed over by the click.
PagingResult HarvestPages(const Text& url, Text cookies, const Text& formSuffix,
                          const PagingRules& rules, HarvestPort& controls, std::stop_token stop,
                          long maxPages = kMaxHarvestPages);

}  // namespace cheyu
