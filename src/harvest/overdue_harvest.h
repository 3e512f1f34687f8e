#pragma once
// 采集逾期: the overdue numbers of the authority and plate type chosen on the site's page, page
// by page into the OverdueSet, then saved in the day's overdue file.
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "harvest/harvest_port.h"
#include "lists/overdue_set.h"
#include "net/json_document.h"
#include "text/text.h"

namespace cheyu {

// Where the day's files are kept and which day it is now ("yyyy-MM-dd").
struct OverdueFileStore {
  std::string directory;  // UTF-8
  std::function<Text()> today;
};

// "&glbm=" + glbm + "&hpzl=" + hpzl, the values as read from the page (not URL-encoded).
Text OverdueFormSuffix(const Text& glbm, const Text& hpzl);

// The values the file name is made of, taken back from a form suffix: glbm is the text between
// "glbm=" and the next "&", hpzl the text after the last "hpzl=".
Text AuthorityOfSuffix(const Text& formSuffix);
Text PlateTypeOfSuffix(const Text& formSuffix);

// The numbers of one page: `content` is its "content" array of n entries.
std::vector<Text> OverdueNumbersOfPage(const JsonDocument& content, int n);

// Appends the numbers of page 1, 2, … of `url` (base + the overdue endpoint) to `set` until a
// page has no content; then saves the set in the file of the day the harvest ended (when it
// holds anything), logs the end line and enables 按钮2 again. A page that cannot be read ends
// the harvest with a line that says so; nothing is saved then (what was taken stays in `set`).
// True when `set` holds the whole harvest: paging ended at a page without content or at the
// paging guard; false when it was cut short (an unreadable page, the program closing).
bool OverdueHarvestWorker(Text url, Text cookies, Text formSuffix, OverdueSet& set,
                          const OverdueFileStore& store, HarvestPort& controls,
                          std::stop_token stop = {});

}  // namespace cheyu
