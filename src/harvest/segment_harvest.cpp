#include "harvest/segment_harvest.h"

#include <string>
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

void SegmentHarvestWorker(Text url, Text cookies, Text formSuffix, SegmentList& list,
                          HarvestControls& controls, std::stop_token stop) {
  list.Clear();
  PagingRules rules;
  rules.path = {site::kDataField, site::kListField};
  rules.countLineEnd = "个数据,请等待获取完毕"_gbk;
  rules.takeEntries = [&list](const JsonDocument& page, int n) {
    std::vector<SegmentRow> rows(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      Text entry = Text(site::kContentField) + "[" + std::to_string(i) + "].";
      rows[i].segment = page.GetText(entry + site::kSegmentField);
      rows[i].releaseTime = page.GetText(entry + site::kReleaseTimeField);
    }
    list.Append(rows);
  };
  if (HarvestPages(url, std::move(cookies), formSuffix, rules, controls, stop) ==
      PagingEnd::Stopped) {
    return;
  }
  controls.WriteLog("号段获取完毕！请手动跳转筛选页面!"_gbk);
  controls.SetButtonEnabled(HarvestButton::Segments, true);
}

}  // namespace cheyu
