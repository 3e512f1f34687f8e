// A harvest whose page cannot be read (no connection, an HTTP error, the site's login page, JSON
// that is no page) says so, keeps what the user had and saves no day's file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/overdue_harvest.h"
#include "harvest/segment_harvest.h"
#include "harvest/site_interface.h"
#include "harvest/standin_site.h"
#include "support/recording_ports.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using test::RecordingHarvestPort;
using test::StandinSite;

const char kSegmentEnd[] = "号段获取完毕！请手动跳转筛选页面!";
const char kSegmentNoAnswer[] = "号段获取失败！网站未应答或未返回数据,可能需要在浏览器中重新登录";
const char kOverdueStart[] = "正获取逾期数据....";
const char kOverdueNoAnswer[] = "逾期获取失败！网站未应答或未返回数据,可能需要在浏览器中重新登录";

const Text kSegmentSuffix = SegmentFormSuffix("320100000400", "02", "2024-01-01", "2024-12-31");
const Text kOverdueSuffix = OverdueFormSuffix("320100000400", "02");

struct Outcome {
  std::vector<std::string> segmentLog, overdueLog;
  std::size_t segmentRows = 0, overdueNumbers = 0;
  bool fileSaved = false;
  bool buttonsBack = false;
};

// Both harvests against `base`; the segment list holds one earlier row.
Outcome Harvest(const std::string& base, const std::string& session) {
  Outcome o;
  SegmentList list;
  list.Append("earlier", "row");
  RecordingHarvestPort segments;
  SegmentHarvestWorker(base + site::kSegmentEndpoint, session, kSegmentSuffix, list, segments);
  o.segmentLog = segments.Log();
  o.segmentRows = list.Size();

  test::TempDir dir("cheyu-harvest-failure");
  OverdueSet set;
  RecordingHarvestPort overdue;
  OverdueFileStore store{dir.utf8(), [] { return Text("2024-03-07"); }};
  OverdueHarvestWorker(base + site::kOverdueEndpoint, session, kOverdueSuffix, set, store, overdue);
  o.overdueLog = overdue.Log();
  o.overdueNumbers = set.Size();
  o.fileSaved = !dir.Names().empty();
  o.buttonsBack =
      segments.Buttons() ==
          std::vector<std::pair<HarvestKind, bool>>{{HarvestKind::Segments, true}} &&
      overdue.Buttons() == std::vector<std::pair<HarvestKind, bool>>{{HarvestKind::Overdue, true}};
  return o;
}

// Page 1 unreadable: the earlier rows stay, nothing is saved, and the line says the site sent
// nothing and that logging in again may help.
TEST(HarvestFailure, AFirstPageThatCannotBeReadKeepsTheEarlierRows) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    bool loggedIn;
  } cases[] = {
      {"an expired session (the login error page)", {}, false},
      {"an HTTP error", {"--site-fault-page", "1", "--site-fault", "status"}, true},
      {"JSON that is no page", {"--site-fault-page", "1", "--site-fault", "json"}, true},
      {"an answer without a body", {"--site-fault-page", "1", "--site-fault", "drop"}, true},
  };
  for (const auto& c : cases) {
    StandinSite site(c.options);
    Outcome o = Harvest(site.base(), c.loggedIn ? site.Session() : "");
    EXPECT_EQ(o.segmentRows, 1u) << c.what;
    EXPECT_EQ(o.segmentLog, std::vector<std::string>{kSegmentNoAnswer}) << c.what;
    EXPECT_EQ(o.overdueNumbers, 0u) << c.what;
    EXPECT_EQ(o.overdueLog, (std::vector<std::string>{kOverdueStart, kOverdueNoAnswer})) << c.what;
    EXPECT_FALSE(o.fileSaved) << c.what;
    EXPECT_TRUE(o.buttonsBack) << c.what;
  }
}

TEST(HarvestFailure, ASiteThatIsDownKeepsTheEarlierRows) {
  std::string base;
  {
    StandinSite site({});
    base = site.base();
    site.process.Stop();  // nothing listens there any more
    Outcome o = Harvest(base, "");
    EXPECT_EQ(o.segmentRows, 1u);
    EXPECT_EQ(o.segmentLog, std::vector<std::string>{kSegmentNoAnswer});
    EXPECT_EQ(o.overdueLog, (std::vector<std::string>{kOverdueStart, kOverdueNoAnswer}));
    EXPECT_FALSE(o.fileSaved);
    EXPECT_TRUE(o.buttonsBack);
  }
}

// A later page unreadable: the rows of the pages before it stay, the line counts them, and the
// overdue numbers are not saved as the day's file.
TEST(HarvestFailure, ALaterPageThatCannotBeReadSaysWhatWasTaken) {
  const std::vector<std::string> faults[] = {
      {"--site-error-page", "3"},
      {"--site-fault-page", "3", "--site-fault", "status"},
      {"--site-fault-page", "3", "--site-fault", "json"},
      {"--site-fault-page", "3", "--site-fault", "drop"},
  };
  for (const auto& fault : faults) {
    std::vector<std::string> options = {"--site-pages", "4", "--site-page-size", "6"};
    options.insert(options.end(), fault.begin(), fault.end());
    StandinSite site(options);
    Outcome o = Harvest(site.base(), site.Session());
    EXPECT_EQ(o.segmentRows, 12u) << fault[0];
    EXPECT_EQ(o.segmentLog,
              (std::vector<std::string>{"当前共检索到24个数据,请等待获取完毕",
                                        "号段获取中断！第3页未能读取,已获取2页共12个数据"}))
        << fault[0];
    EXPECT_EQ(o.overdueNumbers, 12u) << fault[0];
    EXPECT_EQ(o.overdueLog, (std::vector<std::string>{
                                kOverdueStart, "当前共检索到24个数据,请等待获取完毕！",
                                "逾期获取中断！第3页未能读取,已获取2页共12个数据,未保存逾期文件"}))
        << fault[0];
    EXPECT_FALSE(o.fileSaved) << fault[0];
    EXPECT_TRUE(o.buttonsBack) << fault[0];
  }
}

// An empty page is the end of the data, not a failure.
TEST(HarvestFailure, AnEmptyPageEndsTheHarvestAsBefore) {
  StandinSite site({"--site-pages", "2", "--site-page-size", "3"});
  Outcome o = Harvest(site.base(), site.Session());
  EXPECT_EQ(o.segmentRows, 6u);
  EXPECT_EQ(o.segmentLog,
            (std::vector<std::string>{"当前共检索到6个数据,请等待获取完毕", kSegmentEnd}));
  EXPECT_EQ(o.overdueLog.back(), "逾期获取完毕！请手动跳转筛选页面!");
  EXPECT_TRUE(o.fileSaved);
}

}  // namespace
}  // namespace cheyu
