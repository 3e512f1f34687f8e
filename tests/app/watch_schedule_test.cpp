// 盯号's schedule: runs at each interval, waits for a manual harvest, pauses on an expired login
// until a page is loaded again, and says each pause and outage once.
#include "app/watch/watch_schedule.h"

#include <gtest/gtest.h>

#include "app/watch/harvest_turns.h"
#include "app/watch/wanted_numbers.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

// One step: at `at`, with a manual harvest running or not, whether a run is due; when it is,
// the run starts and ends with `outcome` at the same moment and the notes are checked.
enum class Do { Check, Run, NotReady, LoadPage };
struct Step {
  double at;
  Do what;
  bool due = false;
  WatchOutcome outcome = WatchOutcome::Complete;
  WatchNotes notes = {};
  bool manual = false;
};

TEST(WatchSchedule, RunsAtEachIntervalAndPausesOnAnExpiredLogin) {
  const std::vector<Step> steps = {
      {0, Do::Run, true},                    // the first run goes at once
      {5, Do::Check, false},                 // before the interval
      {10, Do::Check, false, {}, {}, true},  // due, but a manual harvest runs
      {10.5, Do::Run, true},                 // the harvest is over
      {20.5, Do::NotReady, true},            // no logged-in page
      {21, Do::Check, false},                // looked at again a little later
      {22.5, Do::Run, true, WatchOutcome::SiteDown, {false, false, true, false}},
      {32.5, Do::Run, true, WatchOutcome::SiteDown, {}},  // one line per outage
      {42.5, Do::Run, true, WatchOutcome::LoginExpired, {true, false, false, true}},
      {52.5, Do::Check, false},  // paused: no page loaded since
      {53, Do::LoadPage},
      {53, Do::Run, true, WatchOutcome::LoginExpired, {}},  // still expired: no second alert
      {63, Do::Check, false},
      {70, Do::LoadPage},
      {70, Do::Run, true, WatchOutcome::Complete, {false, true, false, false}},
      {75, Do::Check, false},
      {80, Do::Run, true, WatchOutcome::Incomplete, {}},
      {90, Do::Run, true, WatchOutcome::Complete, {}},
  };
  WatchSchedule s(10);
  EXPECT_FALSE(s.Due(0, false));  // off
  s.Start(0);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at);
    if (step.what == Do::LoadPage) {
      s.PageLoaded();
      continue;
    }
    ASSERT_EQ(s.Due(step.at, step.manual), step.due);
    if (step.what == Do::NotReady) s.NotReady(step.at);
    if (step.what != Do::Run) continue;
    s.RunStarted();
    EXPECT_FALSE(s.NextRun());
    EXPECT_FALSE(s.Due(step.at, false));  // never two at once
    WatchNotes n = s.RunEnded(step.outcome, step.at);
    EXPECT_EQ(n.paused, step.notes.paused);
    EXPECT_EQ(n.resumed, step.notes.resumed);
    EXPECT_EQ(n.outage, step.notes.outage);
    EXPECT_EQ(n.siteBack, step.notes.siteBack);
    EXPECT_EQ(s.NextRun(), step.at + 10);
  }
  s.Stop();
  EXPECT_FALSE(s.Due(1000, false));
  EXPECT_FALSE(s.NextRun());
}

TEST(WatchSchedule, AManualClickDuringARunWaitsForItsEnd) {
  HarvestTurns turns;
  std::vector<int> ran;
  EXPECT_TRUE(turns.ClickMayRun([&] { ran.push_back(0); }));
  turns.WatchStarted();
  EXPECT_FALSE(turns.ClickMayRun([&] { ran.push_back(1); }));
  EXPECT_FALSE(turns.ClickMayRun([&] { ran.push_back(2); }));
  EXPECT_TRUE(ran.empty());
  for (auto& click : turns.WatchEnded()) click();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_TRUE(turns.WatchEnded().empty());
}

TEST(WantedNumbers, PassesTheFilterInputsAndNamesWhy) {
  struct Case {
    const char* include;
    const char* exclude;
    const char* pattern;
    const char* plate;
    const char* why;  // nullptr: not wanted
  };
  const Case cases[] = {
      {"", "", "", "浙A12345", ""},
      {"8", "", "", "浙A12385", "包含8"},
      {"68,8", "", "", "浙A12685", "包含68"},
      {"9", "", "", "浙A12385", nullptr},
      {"", "4", "", "浙A12345", nullptr},
      {"", "", "XXAAB", "浙A12345", nullptr},
      {"", "", "XXAAB，尾号8", "浙A12338", "符合规律XXAAB"},
      {"", "", "豹子,XXAAB", "浙A88888", "符合规律豹子"},
      {"", "4", "豹子", "浙A44444", nullptr},
      {"", "", "AAAAA", "浙B88888", "符合规律AAAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.include) + "|" + c.exclude + "|" + c.pattern + "|" + c.plate);
    auto wanted = WantedNumbers::Read(Gbk(c.include), Gbk(c.exclude), Gbk(c.pattern));
    ASSERT_TRUE(wanted);
    std::optional<Text> why = wanted->WhyWanted(Gbk(c.plate));
    if (!c.why) {
      EXPECT_FALSE(why);
    } else {
      EXPECT_EQ(why, Gbk(c.why));
    }
  }
  EXPECT_FALSE(WantedNumbers::Read("x"_gbk, {}, {}));
}

}  // namespace
}  // namespace cheyu::test
