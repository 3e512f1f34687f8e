// One run of 盯号 against the stand-in site whose overdue numbers come and go: complete runs
// merge the history and bring the wanted new numbers into the query list once; an expired
// login and a site that is down end the run as such, leaving the history alone.
#include "app/watch/watch_run.h"

#include <gtest/gtest.h>

#include "app/fixed_clock.h"
#include "harvest/site_interface.h"
#include "harvest/standin_site.h"
#include "support/recording_ports.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

struct Step {
  const char* control;  // a stand-in route posted first ("" none)
  WatchOutcome outcome;
  std::vector<std::string> finds;  // plates, UTF-8
  std::size_t present;             // numbers of the history on the site after the run
};

TEST(WatchRun, FollowsTheSiteAndBringsEachWantedNumberOnce) {
  test::StandinSite site{{"--site-pages", "2", "--site-page-size", "5"}};
  test::FixedClock clock{{2026, 12, 20, 9, 0, 0, true}};
  test::FixedLocale locale{true};
  AppState state{Settings{}, clock, locale};
  test::TempDir data{"cheyu-watch"};
  state.OpenSession(data.utf8());
  test::RecordingHarvestPort controls;

  WatchRunJob job;
  job.url = site.base() + site::kOverdueEndpoint;
  job.cookies = site.Session();
  job.authority = "320100000400";
  job.plateType = "02";
  job.wanted = WantedNumbers::Read({}, {}, "豹子"_gbk);
  job.dataDirectory = data.utf8();

  const std::vector<Step> steps = {
      {"", WatchOutcome::Complete, {}, 10},  // the first harvest: nothing is new to it
      {"/__overdue/add?plate=京A88888", WatchOutcome::Complete, {"京A88888"}, 11},
      {"/__overdue/add?plate=京A12345", WatchOutcome::Complete, {}, 12},  // not wanted
      {"", WatchOutcome::Complete, {}, 12},
      {"/__overdue/remove?plate=京A88888", WatchOutcome::Complete, {}, 11},
      {"/__overdue/add?plate=京A88888", WatchOutcome::Complete, {"京A88888"}, 12},  // back
      {"/__sessions/expire", WatchOutcome::LoginExpired, {}, 12},
  };
  int minute = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.control);
    if (*step.control) {
      ASSERT_TRUE(site.client.Post(step.control));
    }
    clock.Set({2026, 12, 20, 9, ++minute, 0, true});
    WatchRunReport report = WatchRunWorker(state, job, controls, {});
    EXPECT_EQ(report.outcome, step.outcome);
    std::vector<std::string> finds;
    for (const WatchFind& f : report.finds) {
      finds.push_back(GbkToUtf8(f.plate));
      ASSERT_TRUE(state.queries().Row(f.row));
      EXPECT_EQ(state.queries().Row(f.row)->plate, f.plate);
      EXPECT_EQ(f.why, "符合规律豹子"_gbk);
    }
    EXPECT_EQ(finds, step.finds);
    std::size_t present = 0;
    for (const NumberHistoryRow& r : state.history().Rows()) present += r.Present();
    EXPECT_EQ(present, step.present);
  }
  // One row for the number that came back, holding both times; one query row for it.
  for (const NumberHistoryRow& r : state.history().Rows()) {
    if (r.plate != "京A88888"_gbk) continue;
    EXPECT_EQ(r.firstSeen, "2026-12-20 09:02:00");
    EXPECT_EQ(r.goneAt, "2026-12-20 09:05:00");
    EXPECT_EQ(r.backAt, "2026-12-20 09:06:00");
  }
  EXPECT_EQ(state.queries().Size(), 1u);
  EXPECT_EQ(state.overdueSet().Size(), 12u);
  EXPECT_TRUE(state.overdueSet().InOverdueSet("京A88888"_gbk));

  // 同时采集号段: the segments follow the overdue numbers on a new login.
  job.cookies = site.Session();
  job.segmentUrl = site.base() + site::kSegmentEndpoint;
  job.segmentSuffix = "&glbm=320100000400&hpzl=02&startTime=2024-01-01&endTime=2024-12-31";
  EXPECT_EQ(WatchRunWorker(state, job, controls, {}).outcome, WatchOutcome::Complete);
  EXPECT_EQ(state.segments().Size(), 10u);

  // A site that does not answer.
  job.url = "http://127.0.0.1:1" + Text(site::kOverdueEndpoint);
  EXPECT_EQ(WatchRunWorker(state, job, controls, {}).outcome, WatchOutcome::SiteDown);
  EXPECT_EQ(state.history().Rows().size(), 12u);
}

}  // namespace
}  // namespace cheyu
