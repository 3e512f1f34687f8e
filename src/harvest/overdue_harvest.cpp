#include "harvest/overdue_harvest.h"

#include <string>
#include <vector>

#include "harvest/harvest_paging.h"
#include "harvest/overdue_file.h"
#include "harvest/site_interface.h"
#include "text/encoding.h"

namespace cheyu {

Text OverdueFormSuffix(const Text& glbm, const Text& hpzl) {
  return Text("&") + site::kAuthorityKey + "=" + glbm + "&" + site::kPlateTypeKey + "=" + hpzl;
}

Text AuthorityOfSuffix(const Text& formSuffix) {
  const Text key = Text(site::kAuthorityKey) + "=";
  std::size_t at = formSuffix.find(key);
  if (at == Text::npos) return {};
  at += key.size();
  std::size_t end = formSuffix.find('&', at);
  return formSuffix.substr(at, end == Text::npos ? Text::npos : end - at);
}

Text PlateTypeOfSuffix(const Text& formSuffix) {
  const Text key = Text(site::kPlateTypeKey) + "=";
  std::size_t at = formSuffix.rfind(key);
  return at == Text::npos ? Text() : formSuffix.substr(at + key.size());
}

std::vector<Text> OverdueNumbersOfPage(const JsonDocument& content, int n) {
  std::vector<Text> numbers(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    numbers[i] = content.ElementMemberText(static_cast<std::size_t>(i), site::kPlateField);
  }
  return numbers;
}

bool OverdueHarvestWorker(Text url, Text cookies, Text formSuffix, OverdueSet& set,
                          const OverdueFileStore& store, HarvestPort& controls,
                          std::stop_token stop) {
  controls.WriteLog("正获取逾期数据...."_gbk);
  PagingRules rules;
  rules.path = {site::kDataField};
  rules.countLineEnd = "个数据,请等待获取完毕！"_gbk;
  rules.logZeroTotal = true;
  rules.takeEntries = [&set](const JsonDocument& content, int n) {
    set.Append(OverdueNumbersOfPage(content, n));
  };
  // A harvest cut short is not saved: the day's file would stand for a complete harvest and
  // keep the site from being asked again that day. The numbers taken stay in the set.
  const PagingResult result =
      HarvestPages(url, std::move(cookies), formSuffix, rules, controls, stop);
  if (result.end == PagingEnd::Stopped) return false;

  if (result.end == PagingEnd::Unreadable) {
    if (result.pagesTaken == 0) {
      controls.WriteLog("逾期获取失败！网站未应答或未返回数据,可能需要在浏览器中重新登录"_gbk);
    } else {
      controls.WriteLog("逾期获取中断！第"_gbk + std::to_string(result.failedPage()) +
                        "页未能读取,已获取"_gbk + std::to_string(result.pagesTaken) + "页共"_gbk +
                        std::to_string(result.entriesTaken) + "个数据,未保存逾期文件"_gbk);
    }
  } else if (set.Empty()) {
    controls.WriteLog("逾期获取失败！请确认是否设置正确!"_gbk);
  } else {
    // The date of the day the harvest ends, which may be later than the day it began.
    Text date = store.today ? store.today() : Text();
    Text glbm = AuthorityOfSuffix(formSuffix);
    Text hpzl = PlateTypeOfSuffix(formSuffix);
    auto path = OverdueFilePath(store.directory, date, glbm, hpzl);
    if (!path) {
      controls.WriteLog("管理部门或号牌种类不能用作文件名,逾期数据只保留在内存中"_gbk);
      controls.WriteLog("逾期获取完毕！请手动跳转筛选页面!"_gbk);
    } else if (!WriteOverdueFile(*path, set)) {
      controls.WriteLog("逾期获取完毕！但逾期文件保存失败:"_gbk + date + glbm + hpzl + ".txt");
    } else {
      controls.WriteLog("逾期获取完毕！请手动跳转筛选页面!"_gbk);
    }
  }
  controls.SetStartable(HarvestKind::Overdue, true);
  return result.end != PagingEnd::Unreadable;
}

}  // namespace cheyu
