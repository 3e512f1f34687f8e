#include "app/watch/watch_run.h"

#include <unordered_map>

#include "app/watch/history_book.h"
#include "harvest/harvest_paging.h"
#include "harvest/overdue_file.h"
#include "harvest/overdue_harvest.h"
#include "harvest/page_access.h"
#include "harvest/segment_harvest.h"
#include "harvest/site_interface.h"
#include "net/cookies.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// The rows of `plates` in the query list, appending those it does not hold yet.
std::vector<std::uint32_t> RowsFor(QueryList& list, const std::vector<Text>& plates,
                                   const Text& note) {
  std::unordered_map<Text, std::uint32_t> held;
  std::uint32_t index = 0;
  list.Visit([&](const QueryRowView& row) {
    held.emplace(Text(row.plate), index);
    ++index;
  });
  std::vector<std::uint32_t> rows;
  std::vector<Text> missing;
  for (const Text& plate : plates) {
    if (held.contains(plate)) continue;
    missing.push_back(plate);
  }
  std::size_t first = missing.empty() ? 0 : list.Append(missing, note, RowNumbering::OneBased);
  for (std::size_t i = 0; i < missing.size(); ++i) {
    held.emplace(missing[i], static_cast<std::uint32_t>(first + i));
  }
  rows.reserve(plates.size());
  for (const Text& plate : plates) rows.push_back(held.at(plate));
  return rows;
}

}  // namespace

bool StartWatchRun(AppState& state, const WatchRunInputs& inputs, BrowserAccess browser,
                   const std::shared_ptr<WatchPort>& port) {
  SiteTable sites = state.Sites();
  if (!InSiteRange(inputs.regionIndex, sites)) return false;
  const Text& base = sites[inputs.regionIndex];
  PageAccess page;
  if (!page.Attach(browser.page)) return false;
  WatchRunJob job;
  job.authority = page.ReadSelectValue(site::kAuthorityId);
  job.plateType = page.ReadSelectValue(site::kPlateTypeId);
  if (job.authority.empty() || job.plateType.empty()) return false;
  job.cookies = ReadBrowserCookies(browser.cookies, base);
  job.url = base + site::kOverdueEndpoint;
  if (inputs.segmentsToo) {
    Text startTime = page.GetElementValue(Text("id=") + site::kStartTimeId);
    Text endTime = page.GetElementValue(Text("id=") + site::kEndTimeId);
    if (!startTime.empty() && !endTime.empty()) {
      job.segmentUrl = base + site::kSegmentEndpoint;
      job.segmentSuffix = SegmentFormSuffix(job.authority, job.plateType, startTime, endTime);
    } else {
      port->WriteLog("盯号：页面未选投放时间，本次只采集逾期"_gbk);
    }
  }
  job.wanted = inputs.wanted;
  job.dataDirectory = inputs.dataDirectory;
  state.StartWorker([&state, job = std::move(job), port](std::stop_token stop) {
    WatchRunReport report = WatchRunWorker(state, job, *port, stop);
    port->RunEnded(std::move(report));
  });
  return true;
}

WatchRunReport WatchRunWorker(AppState& state, const WatchRunJob& job, HarvestPort& controls,
                              std::stop_token stop) {
  WatchRunReport report;
  controls.WriteLog("盯号：正获取逾期数据...."_gbk);
  std::vector<Text> numbers;
  PagingRules rules;
  rules.path = {site::kDataField};
  rules.countLineEnd = "个数据,请等待获取完毕！"_gbk;
  rules.logZeroTotal = true;
  rules.takeEntries = [&numbers](const JsonDocument& content, int n) {
    for (Text& plate : OverdueNumbersOfPage(content, n)) numbers.push_back(std::move(plate));
  };
  const PagingResult result = HarvestPages(
      job.url, job.cookies, OverdueFormSuffix(job.authority, job.plateType), rules, controls, stop);

  switch (result.end) {
    case PagingEnd::Stopped:
      report.outcome = WatchOutcome::Stopped;
      return report;
    case PagingEnd::Guarded:
      report.outcome = WatchOutcome::Incomplete;
      controls.WriteLog("盯号：本次未取完，历史不变"_gbk);
      return report;
    case PagingEnd::Unreadable:
      if (result.pagesTaken > 0) {
        report.outcome = WatchOutcome::Incomplete;
        controls.WriteLog("盯号：第"_gbk + std::to_string(result.failedPage()) +
                          "页未能读取，本次未取完，历史不变"_gbk);
      } else {
        report.outcome = result.answered ? WatchOutcome::LoginExpired : WatchOutcome::SiteDown;
      }
      return report;
    case PagingEnd::Ended:
      break;
  }
  if (numbers.empty()) {
    // What 采集逾期 says of it: most often the page's choice brings nothing.
    controls.WriteLog("逾期获取失败！请确认是否设置正确!"_gbk);
    report.outcome = WatchOutcome::Incomplete;
    return report;
  }

  // A complete harvest stands for the site as 采集逾期's does: the set, the day's file, the
  // session.
  OverdueSet& set = state.overdueSet();
  set.Load(numbers);
  const Text today = FormatTime(state.clock(), 1, 1);
  if (auto path = OverdueFilePath(job.dataDirectory, today, job.authority, job.plateType)) {
    if (!WriteOverdueFile(*path, set)) {
      controls.WriteLog("盯号：逾期文件保存失败:"_gbk + today + job.authority + job.plateType +
                        ".txt");
    }
  }
  state.NoteOverdueHarvested(job.authority, job.plateType, today);

  const HistoryMerge merge = state.history().Merge(job.authority, job.plateType, numbers,
                                                   HistoryTime(state.clock().Now()));
  controls.WriteLog(
      "盯号：逾期号码"_gbk + std::to_string(numbers.size()) + "个，新增"_gbk +
      std::to_string(merge.firstHarvest ? 0 : merge.added.size() + merge.back.size()) +
      "个，消失"_gbk + std::to_string(merge.gone.size()) + "个"_gbk);

  if (!merge.firstHarvest && job.wanted) {
    std::vector<Text> plates;
    std::vector<Text> whys;
    for (const std::vector<Text>* news : {&merge.added, &merge.back}) {
      for (const Text& plate : *news) {
        if (auto why = job.wanted->WhyWanted(plate)) {
          plates.push_back(plate);
          whys.push_back(*why);
        }
      }
    }
    if (!plates.empty()) {
      const Text note = "盯号发现 "_gbk + HistoryTime(state.clock().Now());
      std::vector<std::uint32_t> rows = RowsFor(state.queries(), plates, note);
      for (std::size_t i = 0; i < plates.size(); ++i) {
        report.finds.push_back({plates[i], whys[i], rows[i]});
      }
    }
  }

  if (!job.segmentUrl.empty() && !stop.stop_requested()) {
    // The user's ticks on the segments stay from run to run where the site still offers them.
    SegmentHarvestWorker(job.segmentUrl, job.cookies, job.segmentSuffix, state.segments(), controls,
                         stop, kMaxHarvestPages, SegmentTicks::Kept);
  }
  report.outcome = WatchOutcome::Complete;
  return report;
}

}  // namespace cheyu
