// The two harvest workers against the stand-in regional site, without a browser: the cookie
// text is a session the site hands out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <thread>

#include "files/file_io.h"
#include "harvest/harvest_paging.h"
#include "harvest/overdue_file.h"
#include "harvest/overdue_harvest.h"
#include "harvest/segment_harvest.h"
#include "harvest/site_interface.h"
#include "harvest/standin_site.h"
#include "net/http_request.h"
#include "support/file_bytes.h"
#include "support/recording_ports.h"
#include "support/soak.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;
using test::RecordingHarvestPort;
using test::StandinSite;

const char kSegmentEnd[] = "号段获取完毕！请手动跳转筛选页面!";
const char kOverdueStart[] = "正获取逾期数据....";
const char kOverdueEnd[] = "逾期获取完毕！请手动跳转筛选页面!";
const char kOverdueNone[] = "逾期获取失败！请确认是否设置正确!";

struct SegmentRun {
  SegmentList list;
  RecordingHarvestPort controls;
  void Run(StandinSite& site, const Text& cookies, const Text& suffix) {
    SegmentHarvestWorker(site.base() + site::kSegmentEndpoint, cookies, suffix, list, controls);
  }
};

struct OverdueRun {
  test::TempDir dir{"cheyu-harvest"};
  OverdueSet set;
  RecordingHarvestPort controls;
  OverdueFileStore store{PathToUtf8(dir.path()), [] { return Text("2024-03-07"); }};
  void Run(StandinSite& site, const Text& cookies, const Text& suffix) {
    OverdueHarvestWorker(site.base() + site::kOverdueEndpoint, cookies, suffix, set, store,
                         controls);
  }
};

const Text kSegmentSuffix = SegmentFormSuffix("320100000400", "02", "2024-01-01", "2024-12-31");
const Text kOverdueSuffix = OverdueFormSuffix("320100000400", "02");

TEST(SegmentHarvest, EveryRowOfEveryPageInSiteOrder) {
  StandinSite site({"--site-pages", "3", "--site-page-size", "7"});
  SegmentRun run;
  run.list.Append("old", "row");  // emptied by the worker
  run.Run(site, site.Session(), kSegmentSuffix);

  ASSERT_EQ(run.list.Size(), 21u);
  auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 4u);  // three pages with content, then the empty one
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(requests[i]["body"], "page=" + std::to_string(i + 1) + GbkToUtf8(kSegmentSuffix));
    EXPECT_EQ(requests[i]["contentType"], "application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_EQ(requests[i]["xRequestedWith"], "XMLHttpRequest");
  }
  for (std::size_t r = 0; r < run.list.Size(); ++r) {
    auto row = *run.list.Row(r);
    EXPECT_FALSE(row.checked);
    EXPECT_EQ(row.segment.size(), 15u) << row.segment;  // "A1B300 ~ A1B399"
    EXPECT_EQ(row.segment.substr(4, 5), "00 ~ ") << row.segment;
    EXPECT_EQ(row.releaseTime.substr(0, 5), "2024-") << row.releaseTime;
  }
  EXPECT_EQ(run.controls.Log(),
            (std::vector<std::string>{"当前共检索到21个数据,请等待获取完毕", kSegmentEnd}));
  EXPECT_EQ(run.controls.Buttons(),
            (std::vector<std::pair<HarvestKind, bool>>{{HarvestKind::Segments, true}}));
}

// A site whose answers start with a UTF-8 byte-order mark harvests the same rows and numbers
// as one without it.
TEST(Harvest, PagesWithAByteOrderMarkAreRead) {
  StandinSite plain({"--site-pages", "2"});
  StandinSite marked({"--site-pages", "2", "--site-byte-order-mark"});
  SegmentRun segments[2];
  OverdueRun overdue[2];
  StandinSite* sites[2] = {&plain, &marked};
  for (int i = 0; i < 2; ++i) {
    segments[i].Run(*sites[i], sites[i]->Session(), kSegmentSuffix);
    overdue[i].Run(*sites[i], sites[i]->Session(), kOverdueSuffix);
  }
  ASSERT_EQ(segments[0].list.Size(), 20u);
  ASSERT_EQ(segments[1].list.Size(), 20u);
  for (std::size_t r = 0; r < 20; ++r) {
    for (int column : {0, 1}) {
      EXPECT_EQ(segments[1].list.CellText(r, column), segments[0].list.CellText(r, column));
    }
  }
  EXPECT_EQ(segments[1].controls.Log(), segments[0].controls.Log());
  ASSERT_EQ(overdue[0].set.Size(), 20u);
  EXPECT_EQ(overdue[1].set.Entries(), overdue[0].set.Entries());
  EXPECT_EQ(overdue[1].controls.Log(), overdue[0].controls.Log());
}

// The count line: the segment harvest writes it once for the first non-zero total; the
// overdue harvest writes it on every page until the total is not 0.
TEST(HarvestCountLine, WrittenForTheFirstNonZeroTotal) {
  struct Case {
    const char* countFrom;
    std::vector<std::string> segmentLog;
    std::vector<std::string> overdueLog;
  } cases[] = {
      {"1",
       {"当前共检索到30个数据,请等待获取完毕", kSegmentEnd},
       {kOverdueStart, "当前共检索到30个数据,请等待获取完毕！", kOverdueEnd}},
      {"3",
       {"当前共检索到30个数据,请等待获取完毕", kSegmentEnd},
       {kOverdueStart, "当前共检索到0个数据,请等待获取完毕！",
        "当前共检索到0个数据,请等待获取完毕！", "当前共检索到30个数据,请等待获取完毕！",
        kOverdueEnd}},
      {"9",
       {kSegmentEnd},
       {kOverdueStart, "当前共检索到0个数据,请等待获取完毕！",
        "当前共检索到0个数据,请等待获取完毕！", "当前共检索到0个数据,请等待获取完毕！",
        "当前共检索到0个数据,请等待获取完毕！", kOverdueEnd}},
  };
  for (const auto& c : cases) {
    StandinSite site({"--site-pages", "3", "--site-count-from", c.countFrom});
    SegmentRun segments;
    segments.Run(site, site.Session(), kSegmentSuffix);
    EXPECT_EQ(segments.controls.Log(), c.segmentLog) << c.countFrom;
    EXPECT_EQ(segments.list.Size(), 30u);
    OverdueRun overdue;
    overdue.Run(site, site.Session(), kOverdueSuffix);
    EXPECT_EQ(overdue.controls.Log(), c.overdueLog) << c.countFrom;
    EXPECT_EQ(overdue.set.Size(), 30u);
  }
}

TEST(HarvestCookies, EachPageSendsTheCookiesThePreviousPageSet) {
  StandinSite site({"--site-pages", "3"});
  std::string session = site.Session();
  SegmentRun segments;
  segments.Run(site, session, kSegmentSuffix);
  OverdueRun overdue;
  overdue.Run(site, session, kOverdueSuffix);

  auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 8u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_TRUE(requests[i]["session"].get<bool>()) << i;
    std::string cookie = requests[i]["cookie"];
    // Every answer renews "route"; the next page of the same harvest carries the new value and
    // still the session cookies it began with.
    EXPECT_NE(cookie.find(session.substr(0, session.find(';'))), std::string::npos) << cookie;
    if (i % 4 == 0) {
      EXPECT_EQ(cookie, session) << i;
    } else {
      std::string renewed = requests[i - 1]["setCookie"];
      renewed = renewed.substr(0, renewed.find(';'));  // "route=rN"
      EXPECT_NE(cookie.find(renewed), std::string::npos) << i << ": " << cookie;
      EXPECT_EQ(cookie.find("route=", cookie.find("route=") + 1), std::string::npos) << cookie;
    }
  }
}

TEST(HarvestForm, ValuesAreSentAsReadInGbkBytes) {
  StandinSite site({"--site-pages", "1"});
  Text glbm = "南京&车管所"_gbk;
  Text hpzl = "02=小型"_gbk;
  Text segmentSuffix = SegmentFormSuffix(glbm, hpzl, "2024-01-01 00:00", "2024/12/31");
  EXPECT_EQ(segmentSuffix,
            "&glbm=南京&车管所&hpzl=02=小型&startTime=2024-01-01 00:00&endTime=2024/12/31"_gbk);
  SegmentRun segments;
  segments.Run(site, site.Session(), segmentSuffix);
  OverdueRun overdue;
  overdue.Run(site, site.Session(), OverdueFormSuffix(glbm, hpzl));

  auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0]["bodyHex"], test::Hex("page=1" + segmentSuffix));
  EXPECT_EQ(requests[1]["bodyHex"], test::Hex("page=2" + segmentSuffix));
  EXPECT_EQ(requests[2]["bodyHex"], test::Hex("page=1&glbm=南京&车管所&hpzl=02=小型"_gbk));
  // The file name takes glbm up to the next "&" and hpzl after the last "hpzl=".
  EXPECT_TRUE(fs::exists(overdue.dir.path() / "2024-03-07南京02=小型.txt"));
}

// A site whose first page already has no content: nothing is listed, and only the lines the
// harvest always writes appear.
TEST(HarvestPaging, EmptyFirstPage) {
  StandinSite site({"--site-pages", "0"});
  SegmentRun segments;
  segments.list.Append("old", "row");
  segments.Run(site, site.Session(), kSegmentSuffix);
  EXPECT_EQ(segments.list.Size(), 0u);
  EXPECT_EQ(segments.controls.Log(), std::vector<std::string>{kSegmentEnd});

  OverdueRun overdue;
  overdue.Run(site, site.Session(), kOverdueSuffix);
  EXPECT_TRUE(overdue.set.Empty());
  EXPECT_EQ(overdue.controls.Log(),
            (std::vector<std::string>{kOverdueStart, "当前共检索到0个数据,请等待获取完毕！",
                                      kOverdueNone}));
  EXPECT_TRUE(overdue.dir.Files().empty());  // no file
  EXPECT_EQ(overdue.controls.Buttons(),
            (std::vector<std::pair<HarvestKind, bool>>{{HarvestKind::Overdue, true}}));
  EXPECT_EQ(site.Requests().size(), 2u);
}

// Pages that cannot be read: harvest_failure_test.cpp.

// A site that answers its last page again is stopped by the paging guard.
TEST(HarvestPaging, GuardStopsASiteThatRepeatsAPage) {
  // Past its last page the site answers that page again.
  StandinSite site({"--site-pages", "2", "--site-repeat", "--site-page-size", "5"});
  SegmentRun segments;
  segments.Run(site, site.Session(), kSegmentSuffix);
  EXPECT_EQ(segments.list.Size(), 10u);
  EXPECT_EQ(segments.controls.Log(),
            (std::vector<std::string>{"当前共检索到10个数据,请等待获取完毕",
                                      "第3页与上一页相同,停止获取", kSegmentEnd}));
  OverdueRun overdue;
  overdue.Run(site, site.Session(), kOverdueSuffix);
  EXPECT_EQ(overdue.set.Size(), 10u);
  EXPECT_EQ(overdue.controls.Log()[2], "第3页与上一页相同,停止获取");
  EXPECT_EQ(overdue.controls.Log().back(), kOverdueEnd);
}

// A site whose every page is new is stopped by the page limit (a soak: the program's own limit
// in the plain build, a small one under the sanitizers).
TEST(HarvestPaging, GuardStopsASiteThatNeverEnds) {
  const long pages = test::SoakSize(kMaxHarvestPages, 50L);
  StandinSite site({"--site-endless", "--site-page-size", "1"});
  auto started = std::chrono::steady_clock::now();
  SegmentList list;
  RecordingHarvestPort controls;
  SegmentHarvestWorker(site.base() + site::kSegmentEndpoint, site.Session(), kSegmentSuffix, list,
                       controls, {}, pages);
  EXPECT_EQ(list.Size(), static_cast<std::size_t>(pages));
  auto log = controls.Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1], "已获取" + std::to_string(pages) + "页仍未结束,停止获取");
  EXPECT_EQ(log[2], kSegmentEnd);
  std::cerr << pages << " pages in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - started)
                   .count()
            << " ms\n";
}

TEST(OverdueHarvest, SavesTheSetInTheDaysFile) {
  StandinSite site({"--site-pages", "2", "--site-page-size", "4"});
  OverdueRun run;
  run.set.Append("left over");  // the click empties the set; the worker only appends
  run.set.Clear();
  run.Run(site, site.Session(), kOverdueSuffix);
  ASSERT_EQ(run.set.Size(), 8u);
  fs::path file = run.dir.path() / "2024-03-0732010000040002.txt";
  EXPECT_EQ(test::ReadFile(file), BuildOverdueFile(run.set.Entries()));
  for (const Text& plate : run.set.Entries()) {
    EXPECT_EQ(plate.substr(0, 2), "京"_gbk) << plate;
    EXPECT_EQ(plate.size(), 8u) << plate;
  }
  EXPECT_EQ(run.dir.Files().size(), 1u);
}

// Closing the program ends the page request in flight: the pages before it are no complete
// harvest, so no day's file is written and no end line claims one.
TEST(OverdueHarvest, EndedByTheProgramsCloseSavesNothing) {
  StandinSite site({"--site-pages", "3", "--site-page-size", "4", "--site-slow-page", "2",
                    "--site-slow-ms", "2000"});
  OverdueRun run;
  std::stop_source stop;
  const Text session = site.Session();
  std::thread worker([&] {
    OverdueHarvestWorker(site.base() + site::kOverdueEndpoint, session, kOverdueSuffix, run.set,
                         run.store, run.controls, stop.get_token());
  });
  EXPECT_TRUE(test::WaitUntil([&] { return site.Requests().size() >= 2; }));
  stop.request_stop();  // as the process-wide state does at exit
  AbortHttpRequests();
  worker.join();
  ResumeHttpRequests();
  EXPECT_EQ(run.set.Size(), 4u);  // the first page only
  EXPECT_TRUE(run.dir.Files().empty());
  EXPECT_NE(run.controls.Log().back(), kOverdueEnd);
}

// glbm and hpzl come from the web page: one that is no plain file-name part keeps the numbers
// in memory only, and says so.
TEST(OverdueHarvest, AnUnsafeNameNeverReachesAPath) {
  StandinSite site({"--site-pages", "1"});
  for (auto [glbm, hpzl] : {std::pair<Text, Text>{"../../x", "02"},
                            {"..", "02"},
                            {"320100", "..\\02"},
                            {"320100", "a:b"}}) {
    OverdueRun run;
    fs::path outside = run.dir.path().parent_path() / "x02.txt";
    run.store.directory = PathToUtf8(run.dir.path() / "data");
    fs::create_directories(run.store.directory);
    run.Run(site, site.Session(), OverdueFormSuffix(glbm, hpzl));
    EXPECT_EQ(run.set.Size(), 10u);
    auto log = run.controls.Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "管理部门或号牌种类不能用作文件名,逾期数据只保留在内存中");
    EXPECT_EQ(log.back(), kOverdueEnd);
    EXPECT_EQ(run.dir.Files().size(), 1u) << glbm;  // the data folder alone
    EXPECT_FALSE(fs::exists(outside));
  }
}

// A file that cannot be written is said so in place of the success line.
TEST(OverdueHarvest, AFileThatCannotBeWrittenIsReported) {
  StandinSite site({"--site-pages", "1"});
  OverdueRun run;
  run.store.directory = PathToUtf8(run.dir.path() / "missing");
  run.Run(site, site.Session(), kOverdueSuffix);
  EXPECT_EQ(run.set.Size(), 10u);
  EXPECT_EQ(run.controls.Log().back(),
            "逾期获取完毕！但逾期文件保存失败:2024-03-0732010000040002.txt");
}

}  // namespace
}  // namespace cheyu
