#pragma once
// The clicks on 按钮3 "采集号段" and 按钮2 "采集逾期": on the UI thread they check the region,
// read the browser's cookies and the form values of the shown page, and hand plain texts to a
// harvest worker owned by the AppState.
#include <memory>
#include <string>

#include "app/state/app_state.h"
#include "harvest/document_port.h"
#include "harvest/harvest_port.h"
#include "lists/overdue_set.h"
#include "lists/segment_list.h"
#include "net/cookie_port.h"

namespace cheyu {

// What a click reads from the embedded browser 互联网浏览器1: the shown page and its cookies.
struct BrowserAccess {
  DocumentPort& page;
  CookiePort& cookies;
};

// `regionIndex` is the current index of 组合框1 (-1 when none). The controls are shared with
// the worker, which may outlive the window. A click of a button that arrives while that
// button's previous click is still being handled (events run while the page is read) does
// nothing.
void HarvestSegmentsClick(AppState& state, int regionIndex, BrowserAccess browser,
                          const std::shared_ptr<HarvestPort>& controls, SegmentList& list);

// `dataDirectory` holds the day's overdue files (UTF-8).
void HarvestOverdueClick(AppState& state, int regionIndex, BrowserAccess browser,
                         const std::shared_ptr<HarvestPort>& controls, OverdueSet& set,
                         const std::string& dataDirectory);

}  // namespace cheyu
