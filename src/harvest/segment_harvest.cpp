#include "harvest/segment_harvest.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "harvest/harvest_paging.h"
#include "harvest/site_interface.h"
#include "text/encoding.h"

namespace cheyu {

Text SegmentFormSuffix(const Text& glbm, const Text& hpzl, const Text& startTime,
                       const Text& endTime) {
  return Text("&") + site::kAuthorityKey + "=" + glbm + "&" + site::kPlateTypeKey + "=" + hpzl +
         "&" + site::kStartTimeKey + "=" + startTime + "&" + site::kEndTimeKey + "=" + endTime;
}

std::vector<SegmentRow> SegmentRowsOfPage(const JsonDocument& content, int n) {
  std::vector<SegmentRow> rows(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    rows[i].segment = content.ElementMemberText(static_cast<std::size_t>(i), site::kSegmentField);
    rows[i].releaseTime =
        content.ElementMemberText(static_cast<std::size_t>(i), site::kReleaseTimeField);
  }
  return rows;
}

void SegmentHarvestWorker(Text url, Text cookies, Text formSuffix, SegmentList& list,
                          HarvestPort& controls, std::stop_token stop, long maxPages,
                          SegmentTicks ticks) {
  PagingRules rules;
  rules.path = {site::kDataField, site::kListField};
  rules.countLineEnd = "个数据,请等待获取完毕"_gbk;
  // The rows ticked before, by segment and release time.
  std::set<std::pair<Text, Text>> ticked;
  // A site that does not answer leaves the user's earlier rows in place.
  rules.firstPageRead = [&] {
    if (ticks == SegmentTicks::Cleared) {
      list.Clear();
      return;
    }
    for (SegmentRow& row : list.ClearReturningTicked()) {
      ticked.emplace(std::move(row.segment), std::move(row.releaseTime));
    }
  };
  rules.takeEntries = [&](const JsonDocument& content, int n) {
    std::vector<SegmentRow> rows = SegmentRowsOfPage(content, n);
    if (ticked.empty()) {
      list.Append(rows);
      return;
    }
    for (SegmentRow& row : rows) row.checked = ticked.contains({row.segment, row.releaseTime});
    list.AppendWithTicks(rows);
  };
  const PagingResult result =
      HarvestPages(url, std::move(cookies), formSuffix, rules, controls, stop, maxPages);
  if (result.end == PagingEnd::Stopped) return;
  if (result.end != PagingEnd::Unreadable) {
    controls.WriteLog("号段获取完毕！请手动跳转筛选页面!"_gbk);
  } else if (result.pagesTaken == 0) {
    controls.WriteLog("号段获取失败！网站未应答或未返回数据,可能需要在浏览器中重新登录"_gbk);
  } else {
    controls.WriteLog("号段获取中断！第"_gbk + std::to_string(result.failedPage()) +
                      "页未能读取,已获取"_gbk + std::to_string(result.pagesTaken) + "页共"_gbk +
                      std::to_string(result.entriesTaken) + "个数据"_gbk);
  }
  controls.SetStartable(HarvestKind::Segments, true);
}

}  // namespace cheyu
