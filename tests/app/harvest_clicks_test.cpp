// The clicks on 按钮3 and 按钮2: region check, page values, the browser's cookies, and the
// worker they start, with the stand-in site and a fixed page snapshot.
#include "app/clicks/harvest_clicks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "app/fixed_clock.h"
#include "files/file_io.h"
#include "harvest/overdue_file.h"
#include "harvest/standin_site.h"
#include "net/cookie_port.h"
#include "support/recording_ports.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::RecordingHarvestPort;
using test::StandinSite;

// The browser's cookie store: the site's session, its HttpOnly cookie only in the full answer.
class SessionCookies : public CookiePort {
 public:
  explicit SessionCookies(std::string session) : session_(std::move(session)) {}
  Text ScriptCookies(const Text&) override {
    ++reads;
    return session_.substr(session_.find("; ") + 2);  // the token alone
  }
  Text AllCookies(const Text&) override {
    ++reads;
    return session_;
  }
  std::atomic<int> reads = 0;

 private:
  std::string session_;
};

// The page as the browser shows it; counts how often it was taken.
class ShownPage : public DocumentPort {
 public:
  explicit ShownPage(std::optional<DomSnapshot> snapshot) : snapshot_(std::move(snapshot)) {}
  std::optional<DomSnapshot> TakeSnapshot() override {
    ++takes;
    return snapshot_;
  }
  int takes = 0;

 private:
  std::optional<DomSnapshot> snapshot_;
};

// A page whose reading lets another event in: `during` runs inside the first snapshot.
class ReentrantPage : public ShownPage {
 public:
  ReentrantPage(std::optional<DomSnapshot> snapshot, std::function<void()> during)
      : ShownPage(std::move(snapshot)), during_(std::move(during)) {}
  std::optional<DomSnapshot> TakeSnapshot() override {
    if (auto during = std::exchange(during_, nullptr)) during();
    return ShownPage::TakeSnapshot();
  }

 private:
  std::function<void()> during_;
};

DomElement Select(std::string id, std::vector<DomOption> options, int selected) {
  DomElement e;
  e.tag = "SELECT";
  e.properties = {{"id", id}, {"selectedindex", std::to_string(selected)}};
  e.isSelect = true;
  e.options = std::move(options);
  e.selectedIndex = selected;
  return e;
}

DomElement Input(std::string id, std::string value) {
  DomElement e;
  e.tag = "INPUT";
  e.properties = {{"id", id}, {"value", value}};
  return e;
}

struct Form {
  int glbm = 1;  // chosen option (0: "请选择", empty value)
  int hpzl = 1;
  std::string startTime = "2024-01-01";
  std::string endTime = "2024-12-31";
};

DomSnapshot PublicationPage(const Form& form) {
  DomSnapshot s;
  s.top.url = "publication";
  s.top.elements = {
      Select("glbm", {{"请选择", ""}, {"南京车管所", "320100000400"}, {"无锡", "320200000400"}},
             form.glbm),
      Select("hpzl", {{"请选择", ""}, {"小型汽车", "02"}, {"新能源", "52"}}, form.hpzl),
      Input("startTime", form.startTime),
      Input("endTime", form.endTime),
  };
  return s;
}

const std::string kWrongPage = "当前采集网页操作有误";
const std::string kTitle = "温馨提示:";

struct HarvestClicks : ::testing::Test {
  StandinSite site{{"--site-pages", "3", "--site-page-size", "5"}};
  test::FixedClock clock{{2024, 3, 7, 23, 59, 58, true}};
  test::FixedLocale locale{true};
  AppState state{Settings{}, clock, locale};
  SessionCookies cookies{site.Session()};
  std::shared_ptr<RecordingHarvestPort> controls = std::make_shared<RecordingHarvestPort>();
  test::TempDir data{"cheyu-clicks"};

  void SetUp() override { state.SetSites(SiteTable(53, site.base())); }

  void ClickSegments(ShownPage& page, int index = 0) {
    HarvestSegmentsClick(state, index, {page, cookies}, controls, state.segments());
  }
  void ClickOverdue(ShownPage& page, int index = 0) {
    HarvestOverdueClick(state, index, {page, cookies}, controls, state.overdueSet(), data.utf8());
  }
  // Waits until the worker has enabled its button again.
  void WaitFor(HarvestKind button, int enables = 1) {
    bool ended = test::WaitUntil(
        [&] {
          int n = 0;
          for (auto [b, enabled] : controls->Buttons()) n += b == button && enabled;
          return n >= enables;
        },
        20s, 5ms);
    if (!ended) FAIL() << "the worker did not end";
  }
  std::vector<fs::path> Files() const {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(data.path())) files.push_back(e.path().filename());
    return files;
  }
};

// Outside the site table nothing is read, requested or shown, and the lists stay as they are.
TEST_F(HarvestClicks, RegionOutsideTheSiteTableDoesNothing) {
  state.segments().Append("kept", "row");
  state.overdueSet().Append("kept"_gbk);
  for (int index : {-1, 53, 1000}) {
    ShownPage page{PublicationPage({})};
    ClickSegments(page, index);
    ClickOverdue(page, index);
    EXPECT_EQ(page.takes, 0) << index;
  }
  state.SetSites({});  // the region fill has not run yet
  ShownPage page{PublicationPage({})};
  ClickSegments(page, 0);
  ClickOverdue(page, 0);
  EXPECT_EQ(page.takes, 0);

  EXPECT_EQ(cookies.reads, 0);
  EXPECT_TRUE(controls->Boxes().empty());
  EXPECT_TRUE(controls->Buttons().empty());
  EXPECT_EQ(state.segments().Size(), 1u);
  EXPECT_EQ(state.overdueSet().Size(), 1u);
  EXPECT_TRUE(site.Requests().empty());
}

TEST_F(HarvestClicks, UnreachablePageEndsWithoutAWord) {
  state.overdueSet().Append("kept"_gbk);
  ShownPage page{std::nullopt};
  ClickSegments(page);
  ClickOverdue(page);
  EXPECT_GE(page.takes, 2);
  EXPECT_TRUE(controls->Boxes().empty());
  EXPECT_TRUE(controls->Buttons().empty());
  EXPECT_EQ(state.overdueSet().Size(), 1u);  // left as it was
  EXPECT_TRUE(site.Requests().empty());
}

// The box is the same for every cause; the log line before it names the cause and what to do.
TEST_F(HarvestClicks, AnEmptyFormValueShowsTheWrongPageBox) {
  const std::string unchosen = "还没有选好";
  const std::string notTheForm =
      "不是号段公布的查询页面（可能是登录页、其他页面，或网站没有正常"
      "应答时的错误页），请检查网络，点击“跳转该地区”重新打开该页面";
  auto page = [](Form form, std::string url = "publication", bool withForm = true) {
    DomSnapshot s = PublicationPage(form);
    s.top.url = std::move(url);
    if (!withForm) s.top.elements.erase(s.top.elements.begin(), s.top.elements.begin() + 2);
    return s;
  };
  struct Case {
    const char* what;
    DomSnapshot page;
    bool overdueToo;  // the overdue click reads only glbm and hpzl
    std::string segmentsLog, overdueLog;
  } cases[] = {
      {"no authority", page({0, 1, "2024-01-01", "2024-12-31"}), true,
       "发牌机关、号牌种类和投放时间，请选好后再点击“采集号段”",
       "发牌机关和号牌种类，请选好后再点击“采集逾期”"},
      {"no plate type", page({1, 0, "2024-01-01", "2024-12-31"}), true, unchosen, unchosen},
      {"no start", page({1, 1, "", "2024-12-31"}), false, unchosen, ""},
      {"no end", page({1, 1, "2024-01-01", ""}), false, unchosen, ""},
      {"no option chosen", page({-1, -1, "2024-01-01", "2024-12-31"}), true, unchosen, unchosen},
      {"another page of the site", page({}, "http://site/views/login.html", false), true,
       notTheForm, notTheForm},
      {"the site's error page", page({}, "http://site/50x.html", false), true, notTheForm,
       notTheForm},
  };
  for (const auto& c : cases) {
    state.segments().Clear();
    state.segments().Append("kept", "row");
    state.overdueSet().Append("stale"_gbk);
    auto before = controls->Boxes().size();
    ShownPage shown{c.page};
    ClickSegments(shown);
    auto boxes = controls->Boxes();
    ASSERT_EQ(boxes.size(), before + 1) << c.what;
    EXPECT_EQ(boxes.back().text, kWrongPage);
    EXPECT_EQ(boxes.back().title, kTitle);
    EXPECT_EQ(boxes.back().icon, MessageIcon::Stop);
    ASSERT_FALSE(controls->Log().empty());
    EXPECT_NE(controls->Log().back().find(c.segmentsLog), std::string::npos)
        << c.what << ": " << controls->Log().back();
    EXPECT_EQ(state.segments().Size(), 1u) << c.what;  // only the worker empties the list

    if (c.overdueToo) {
      ClickOverdue(shown);
      boxes = controls->Boxes();
      ASSERT_EQ(boxes.size(), before + 2) << c.what;
      EXPECT_EQ(boxes.back().text, kWrongPage);
      EXPECT_EQ(boxes.back().icon, MessageIcon::Stop);
      EXPECT_NE(controls->Log().back().find(c.overdueLog), std::string::npos)
          << c.what << ": " << controls->Log().back();
      EXPECT_TRUE(state.overdueSet().Empty()) << c.what;  // emptied before the test
    }
  }
  EXPECT_TRUE(controls->Buttons().empty());
  EXPECT_TRUE(site.Requests().empty());
}

TEST_F(HarvestClicks, SegmentsFromTheBrowsersSession) {
  state.segments().Append("old", "row");
  ShownPage page{PublicationPage({})};
  ClickSegments(page);
  WaitFor(HarvestKind::Segments);
  EXPECT_EQ(controls->Buttons(),
            (std::vector<std::pair<HarvestKind, bool>>{{HarvestKind::Segments, false},
                                                       {HarvestKind::Segments, true}}));
  EXPECT_EQ(state.segments().Size(), 15u);
  auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_TRUE(requests[0]["session"].get<bool>());
  EXPECT_EQ(requests[0]["path"], "/m/mvehxh/getTfhdList");
  EXPECT_EQ(requests[0]["body"],
            "page=1&glbm=320100000400&hpzl=02&startTime=2024-01-01&endTime=2024-12-31");
  EXPECT_TRUE(controls->Boxes().empty());
}

// Reading the page lets events run: a second click of the same button arriving then is
// dropped, so one click starts one worker (and the overdue set is never emptied under it).
TEST_F(HarvestClicks, AClickArrivingWhileThePageIsReadIsDropped) {
  struct Case {
    const char* what;
    HarvestKind button;
  } cases[] = {{"segments", HarvestKind::Segments}, {"overdue", HarvestKind::Overdue}};
  for (const auto& c : cases) {
    site.client.Post("/__requests/clear");
    controls = std::make_shared<RecordingHarvestPort>();
    auto click = [&](ShownPage& page) {
      if (c.button == HarvestKind::Segments) {
        ClickSegments(page);
      } else {
        ClickOverdue(page);
      }
    };
    ShownPage inner{PublicationPage({})};
    ReentrantPage outer{PublicationPage({}), [&] { click(inner); }};
    click(outer);
    EXPECT_EQ(inner.takes, 0) << c.what;
    WaitFor(c.button);
    std::this_thread::sleep_for(300ms);  // a second worker would have ended by now
    EXPECT_EQ(controls->Buttons(),
              (std::vector<std::pair<HarvestKind, bool>>{{c.button, false}, {c.button, true}}))
        << c.what;
    EXPECT_EQ(site.Requests().size(), 4u) << c.what;
    EXPECT_EQ(
        c.button == HarvestKind::Segments ? state.segments().Size() : state.overdueSet().Size(),
        15u)
        << c.what;
  }
  // Once the click has ended, the next one is handled again.
  ShownPage page{PublicationPage({0, 1})};
  ClickSegments(page);
  EXPECT_EQ(page.takes, 1);
  EXPECT_EQ(controls->Boxes().size(), 1u);
}

// The day's file stands in for the site for the rest of that day; a harvest that runs past
// midnight files its numbers under the day it ended.
TEST_F(HarvestClicks, OverdueFileOfTheDayTheHarvestEnded) {
  controls->onLog = [this](const std::string& line) {
    if (line == "正获取逾期数据....") clock.Set({2024, 3, 8, 0, 0, 1, true});
  };
  ShownPage page{PublicationPage({})};
  ClickOverdue(page);
  WaitFor(HarvestKind::Overdue);
  EXPECT_EQ(controls->Buttons(), (std::vector<std::pair<HarvestKind, bool>>{
                                     {HarvestKind::Overdue, false}, {HarvestKind::Overdue, true}}));
  std::vector<Text> harvested = state.overdueSet().Entries();
  ASSERT_EQ(harvested.size(), 15u);
  EXPECT_EQ(Files(), std::vector<fs::path>{"2024-03-0832010000040002.txt"});
  EXPECT_EQ(controls->Log().back(), "逾期获取完毕！请手动跳转筛选页面!");
  auto requests = site.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0]["body"], "page=1&glbm=320100000400&hpzl=02");
  controls->onLog = nullptr;

  // The same day, authority and plate type: the file, no request.
  state.overdueSet().Append("stale"_gbk);
  ClickOverdue(page);
  EXPECT_EQ(state.overdueSet().Entries(), harvested);
  auto boxes = controls->Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "初始化完毕！");
  EXPECT_EQ(boxes[0].title, kTitle);
  EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
  // The log says where the numbers came from and how to ask the site again.
  EXPECT_EQ(controls->Log().back(),
            "逾期号码取自今天已采集的文件（15个），没有再访问网站；要重新采集，请删除该文件后再点击"
            "“采集逾期”：" +
                PathToUtf8(data.path() / "2024-03-0832010000040002.txt"));
  EXPECT_EQ(site.Requests().size(), 4u);
  EXPECT_EQ(controls->Buttons().size(), 2u);

  // Another plate type asks the site again.
  ShownPage other{PublicationPage({1, 2})};
  ClickOverdue(other);
  WaitFor(HarvestKind::Overdue, 2);
  EXPECT_EQ(site.Requests().size(), 8u);
  EXPECT_EQ(Files().size(), 2u);
}

// A file with an empty line and without a final CR LF, as the day's file of another run.
TEST_F(HarvestClicks, OverdueFileReadBackByItsLines) {
  auto path = OverdueFilePath(data.utf8(), "2024-03-07", "320100000400", "02");
  ASSERT_TRUE(path);
  OverdueSet written;
  written.Append(std::vector<Text>{"京A1B308"_gbk, "", "京A1B318"_gbk});
  ASSERT_TRUE(WriteOverdueFile(*path, written));
  // Without its final CR LF the last line is still an entry.
  fs::resize_file(*path, fs::file_size(*path) - 2);

  ShownPage page{PublicationPage({})};
  ClickOverdue(page);
  EXPECT_EQ(state.overdueSet().Entries(), written.Entries());
  EXPECT_TRUE(state.overdueSet().InOverdueSet("京A1B318"_gbk));
  EXPECT_FALSE(state.overdueSet().InOverdueSet("京A1B309"_gbk));
  EXPECT_TRUE(site.Requests().empty());
}

}  // namespace
}  // namespace cheyu

namespace cheyu {
namespace {

// What the session store keeps of the overdue set for the next start: the set of a harvest that
// ended (or stopped at the paging guard), the day's file, or nothing after a click that emptied
// it; never the part of a harvest cut short. Another day's set comes back with a line naming its
// day.
TEST(OverdueKeptForTheNextStart, OnlyAWholeSetAndAClearAreKept) {
  const struct {
    const char* what;
    std::vector<std::string> site;  // the stand-in's options for the second click
    Form form;                      // the page of the second click
    int nextDay;                    // the day of the next start (March)
    std::size_t restored;           // entries of the set at the next start
    bool dayLine;                   // the next start names the set's day
  } cases[] = {
      {"a harvest that ended", {"--site-pages", "2", "--site-page-size", "4"}, {1, 2}, 7, 8, false},
      {"a harvest cut short",
       {"--site-pages", "3", "--site-page-size", "4", "--site-fault-page", "2", "--site-fault",
        "drop"},
       {1, 2},
       7,
       0,
       false},
      {"a wrong-page click", {}, {0, 1}, 7, 0, false},
      {"a set of another day", {"--site-pages", "2", "--site-page-size", "4"}, {1, 2}, 8, 8, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir data{"cheyu-overdue-kept"};
    const std::string sessionDir = data / "session";
    {
      // The first click harvests a whole set; the second is the case's.
      StandinSite first{{"--site-pages", "1", "--site-page-size", "3"}};
      StandinSite second{c.site.empty() ? std::vector<std::string>{"--site-pages", "1"} : c.site};
      test::FixedClock clock{{2024, 3, 7, 10, 0, 0, true}};
      test::FixedLocale locale{true};
      AppState state{Settings{}, clock, locale};
      state.OpenSession(sessionDir);
      auto controls = std::make_shared<RecordingHarvestPort>();
      auto click = [&](StandinSite& site, const Form& form, int ended) {
        state.SetSites(SiteTable(53, site.base()));
        SessionCookies cookies{site.Session()};
        ShownPage page{PublicationPage(form)};
        HarvestOverdueClick(state, 0, {page, cookies}, controls, state.overdueSet(),
                            data / "files");
        ASSERT_TRUE(test::WaitUntil(
            [&] {
              int n = 0;
              for (auto [b, on] : controls->Buttons()) n += b == HarvestKind::Overdue && on;
              return n >= ended;
            },
            20s, 5ms));
      };
      click(first, {}, 1);
      ASSERT_EQ(state.overdueSet().Entries().size(), 3u);
      click(second, c.form, c.form.glbm ? 2 : 1);
    }
    test::FixedClock clock{{2024, 3, c.nextDay, 9, 0, 0, true}};
    test::FixedLocale locale{true};
    AppState next{Settings{}, clock, locale};
    next.OpenSession(sessionDir);
    EXPECT_EQ(next.overdueSet().Entries().size(), c.restored);
    const std::string log = GbkToUtf8(next.log().Contents());
    EXPECT_EQ(log.find("恢复的逾期号码是2024-03-07采集的（8个）") != std::string::npos, c.dayLine)
        << log;
  }
}

}  // namespace
}  // namespace cheyu
