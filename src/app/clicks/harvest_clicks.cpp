#include "app/clicks/harvest_clicks.h"

#include <stop_token>
#include <string>

#include "files/file_io.h"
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

// The box says only that the page is wrong; the log line before it says why, and what to do:
// the page shown is not the form (the login page, another page, or the error page of a site that
// did not answer properly), or the form's choices are not made.
void WrongPageBox(HarvestPort& controls, PageAccess& page, HarvestKind kind) {
  if (!page.FindSelect(Text("id=") + site::kAuthorityId) ||
      !page.FindSelect(Text("id=") + site::kPlateTypeId)) {
    controls.WriteLog(
        "采集失败：浏览器中不是号段公布的查询页面（可能是登录页、其他页面，或网站没有正常应答时的"
        "错误页），请检查网络，点击“跳转该地区”重新打开该页面，登录后再采集"_gbk);
  } else if (kind == HarvestKind::Segments) {
    controls.WriteLog(
        "采集失败：查询页面上还没有选好发牌机关、号牌种类和投放时间，请选好后再点击“采集号段”"_gbk);
  } else {
    controls.WriteLog(
        "采集失败：查询页面上还没有选好发牌机关和号牌种类，请选好后再点击“采集逾期”"_gbk);
  }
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
    WrongPageBox(*controls, page, HarvestKind::Segments);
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
  // Kept as empty until a harvest or the day's file fills the set whole.
  state.NoteOverdueCleared();

  // The day's file stands in for the site. Values that cannot be a file name have no file.
  OverdueFileStore store{dataDirectory, [&clock = state.clock()] { return Today(clock); }};
  if (auto path = OverdueFilePath(dataDirectory, store.today(), c.glbm, c.hpzl)) {
    if (auto entries = ReadOverdueFile(*path)) {
      const std::size_t count = entries->size();
      set.Load(std::move(*entries));
      state.NoteOverdueHarvested(c.glbm, c.hpzl, store.today());
      // "初始化完毕！" alone does not say that the site was not asked.
      controls->WriteLog("逾期号码取自今天已采集的文件（"_gbk + std::to_string(count) +
                         "个），没有再访问网站；要重新采集，请删除该文件后再点击“采集逾期”："_gbk +
                         Utf8ToGbk(PathToUtf8(*path)));
      controls->ShowMessage("初始化完毕！"_gbk, BoxTitle(), MessageIcon::Information);
      return;
    }
  }

  Text suffix = OverdueFormSuffix(c.glbm, c.hpzl);
  if (c.glbm.empty() || c.hpzl.empty()) {
    WrongPageBox(*controls, page, HarvestKind::Overdue);
    return;
  }
  controls->SetStartable(HarvestKind::Overdue, false);
  state.StartWorker([url = c.url, cookies = c.cookies, suffix, &set, store, controls, &state,
                     glbm = c.glbm, hpzl = c.hpzl](std::stop_token stop) {
    // A harvest cut short is not kept for the next start: it would pass for the whole set.
    if (OverdueHarvestWorker(url, cookies, suffix, set, store, *controls, stop)) {
      state.NoteOverdueHarvested(glbm, hpzl, store.today());
      // Every whole harvest from the site goes into the numbers' history.
      if (!set.Empty()) {
        state.history().Merge(glbm, hpzl, set.Entries(), HistoryTime(state.clock().Now()));
      }
    }
  });
}

}  // namespace cheyu
