#include "app/clicks/harvest_clicks.h"

#include <stop_token>

#include "harvest/overdue_file.h"
#include "harvest/overdue_harvest.h"
#include "harvest/page_access.h"
#include "harvest/segment_harvest.h"
#include "harvest/site_interface.h"
#include "net/cookies.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

const Text& BoxTitle() {
  static const Text title = "温馨提示:"_gbk;  // ASCII colon in both harvests
  return title;
}

void WrongPageBox(HarvestPort& controls) {
  controls.ShowMessage("当前采集网页操作有误"_gbk, BoxTitle(), MessageIcon::Stop);
}

// Reading the page lets the window's events run while the page's frames answer, so a second
// click of the same button can arrive inside the first, before the first has disabled the
// button. It is dropped: one click, one worker.
class ClickInProgress {
 public:
  explicit ClickInProgress(bool& busy) : busy_(busy), entered_(!busy) { busy_ = true; }
  ~ClickInProgress() {
    if (entered_) busy_ = false;
  }
  ClickInProgress(const ClickInProgress&) = delete;
  ClickInProgress& operator=(const ClickInProgress&) = delete;
  bool entered() const { return entered_; }

 private:
  bool& busy_;
  bool entered_;
};

// UI thread only.
bool g_segmentsClickBusy = false;
bool g_overdueClickBusy = false;

// The day's file name is made of the date "yyyy-MM-dd".
Text Today(const Clock& clock) { return FormatTime(clock, 1, 1); }

// What both clicks read before their own steps: the region's endpoint, the browser's cookies
// for the site and the two selects of the page.
struct ClickStart {
  Text url;
  CookieText cookies;
  Text glbm;
  Text hpzl;
};

// False when the click ends here: a region outside the site table (nothing read) or a page
// that cannot be reached (cookies read, nothing shown).
bool StartClick(AppState& state, int regionIndex, BrowserAccess browser, const char* endpoint,
                PageAccess& page, ClickStart& start) {
  SiteTable sites = state.Sites();
  if (!InSiteRange(regionIndex, sites)) return false;
  const Text& base = sites[regionIndex];
  start.cookies = ReadBrowserCookies(browser.cookies, base);
  start.url = base + endpoint;
  if (!page.Attach(browser.page)) return false;
  start.glbm = page.ReadSelectValue(site::kAuthorityId);
  start.hpzl = page.ReadSelectValue(site::kPlateTypeId);
  return true;
}

}  // namespace

void HarvestSegmentsClick(AppState& state, int regionIndex, BrowserAccess browser,
                          const std::shared_ptr<HarvestPort>& controls, SegmentList& list) {
  ClickInProgress click(g_segmentsClickBusy);
  if (!click.entered()) return;
  PageAccess page;
  ClickStart c;
  if (!StartClick(state, regionIndex, browser, site::kSegmentEndpoint, page, c)) return;
  Text startTime = page.GetElementValue(Text("id=") + site::kStartTimeId);
  Text endTime = page.GetElementValue(Text("id=") + site::kEndTimeId);
  Text suffix = SegmentFormSuffix(c.glbm, c.hpzl, startTime, endTime);
  if (c.glbm.empty() || c.hpzl.empty() || startTime.empty() || endTime.empty()) {
    WrongPageBox(*controls);
    return;
  }
  controls->SetStartable(HarvestKind::Segments, false);
  state.StartWorker(
      [url = c.url, cookies = c.cookies, suffix, &list, controls](std::stop_token stop) {
        SegmentHarvestWorker(url, cookies, suffix, list, *controls, stop);
      });
}

void HarvestOverdueClick(AppState& state, int regionIndex, BrowserAccess browser,
                         const std::shared_ptr<HarvestPort>& controls, OverdueSet& set,
                         const std::string& dataDirectory) {
  ClickInProgress click(g_overdueClickBusy);
  if (!click.entered()) return;
  PageAccess page;
  ClickStart c;
  if (!StartClick(state, regionIndex, browser, site::kOverdueEndpoint, page, c)) return;
  set.Clear();

  // The day's file stands in for the site. Values that cannot be a file name have no file.
  OverdueFileStore store{dataDirectory, [&clock = state.clock()] { return Today(clock); }};
  if (auto path = OverdueFilePath(dataDirectory, store.today(), c.glbm, c.hpzl)) {
    if (auto entries = ReadOverdueFile(*path)) {
      set.Load(std::move(*entries));
      state.NoteOverdueHarvested(c.glbm, c.hpzl, store.today());
      controls->ShowMessage("初始化完毕！"_gbk, BoxTitle(), MessageIcon::Information);
      return;
    }
  }

  Text suffix = OverdueFormSuffix(c.glbm, c.hpzl);
  if (c.glbm.empty() || c.hpzl.empty()) {
    WrongPageBox(*controls);
    return;
  }
  controls->SetStartable(HarvestKind::Overdue, false);
  state.StartWorker([url = c.url, cookies = c.cookies, suffix, &set, store, controls, &state,
                     glbm = c.glbm, hpzl = c.hpzl](std::stop_token stop) {
    OverdueHarvestWorker(url, cookies, suffix, set, store, *controls, stop);
    state.NoteOverdueHarvested(glbm, hpzl, store.today());
  });
}

}  // namespace cheyu
