// Query runs against the stand-in services: two queries at a time in row order, the stop, and a
// new run while late workers of a stopped one still finish.
#include <gtest/gtest.h>

#include <algorithm>

#include "query_harness.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kPlates = {"京A00000", "京A11111", "京A22222", "京A33333",
                                          "京A44444"};

std::string EncodedPlate(const std::string& utf8) { return UrlEncode(Gbk(utf8), true, true); }

// The plates of the bodies the service has received, in arrival order.
std::vector<std::string> PlatesReceived(const nlohmann::json& report) {
  std::vector<std::string> plates;
  for (const auto& item : report["bodies"]) {
    const std::string body = item;
    plates.push_back(body.substr(5, body.find('&') - 5));
  }
  return plates;
}

std::vector<std::string> Encoded(std::initializer_list<std::size_t> rows) {
  std::vector<std::string> out;
  for (auto r : rows) out.push_back(EncodedPlate(kPlates[r]));
  return out;
}

// Two workers that run at once may reach the service in either order: each pair is sorted.
std::vector<std::string> Paired(std::vector<std::string> plates) {
  for (std::size_t i = 0; i + 1 < plates.size(); i += 3) {
    std::sort(plates.begin() + i, plates.begin() + i + 2);
  }
  return plates;
}

// Every value written with `prefix`, in order.
std::vector<std::string> Written(const RecordingQueryPort& c, const std::string& prefix) {
  std::vector<std::string> values;
  for (const auto& e : c.Events()) {
    if (e.rfind(prefix, 0) == 0) values.push_back(e.substr(prefix.size()));
  }
  return values;
}

class QueryDispatcherTest : public ::testing::Test {
 protected:
  // Every query is held until the test lets it go; 京A11111 is occupied, the rest available.
  QueryHarness h{{"--query-hold", "--query-occupied", "京A11111"}};

  void SetUp() override { h.AddRows(kPlates); }

  int Held() const { return h.Report()["held"]; }
  bool WaitHeld(int n) {
    return QueryHarness::WaitUntil([&] { return Held() == n; });
  }
};

TEST_F(QueryDispatcherTest, StartsTwoInRowOrderAndTheNextOnlyWhenOneEnds) {
  StartQueryRun(h.context);
  ASSERT_TRUE(WaitHeld(2));
  std::this_thread::sleep_for(300ms);  // time for a third query that must not come
  EXPECT_EQ(Paired(PlatesReceived(h.Report())), Encoded({0, 1}));
  EXPECT_FALSE(h.PlateColour(2));

  h.Release(1);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.Report()["requests"] == 3; }));
  EXPECT_EQ(Paired(PlatesReceived(h.Report())), Encoded({0, 1, 2}));
  EXPECT_EQ(h.PlateColour(2), kColourQuerying);

  h.Release();
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  EXPECT_EQ(Paired(PlatesReceived(h.Report())), Encoded({0, 1, 2, 3, 4}));
  EXPECT_LE(h.Report()["maxConcurrent"], 2);
  EXPECT_EQ(Written(*h.controls, "remaining:"),
            (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  EXPECT_EQ(Written(*h.controls, "available:"),
            (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  // The buttons at start and at the end, and the box only after the last worker.
  auto events = h.controls->Events();
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 2),
            (std::vector<std::string>{"start:0", "stop:1"}));
  EXPECT_EQ(
      std::vector<std::string>(events.end() - 5, events.end()),
      (std::vector<std::string>{"remaining:0", "start:1", "stop:0", "box:查询结束！", "finished"}));
  for (std::size_t r = 0; r < kPlates.size(); ++r) {
    EXPECT_EQ(h.PlateColour(r), r == 1 ? kColourOccupied : kColourAvailable) << r;
    EXPECT_EQ(h.list.Status(r), r == 1 ? RowStatus::Occupied : RowStatus::Available) << r;
  }
}

TEST_F(QueryDispatcherTest, StopStartsNoFurtherRowWhileStartedOnesFinish) {
  StartQueryRun(h.context);
  ASSERT_TRUE(WaitHeld(2));
  StopQueryRun(*h.context);
  // At once, while the two queries are still held.
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  EXPECT_EQ(h.controls->Last("start:"), "1");
  EXPECT_EQ(h.controls->Last("stop:"), "0");
  EXPECT_EQ(Held(), 2);

  h.Release();
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.controls->Last("remaining:") == "3"; }));
  EXPECT_EQ(h.PlateColour(0), kColourAvailable);
  EXPECT_EQ(h.PlateColour(1), kColourOccupied);
  for (std::size_t r = 2; r < kPlates.size(); ++r) EXPECT_FALSE(h.PlateColour(r)) << r;
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(h.Report()["requests"], 2);
  EXPECT_EQ(h.controls->Count("finished"), 1);
}

// The late answers of the stopped run stay with their rows and settle them for the new run,
// which asks only the others.
TEST_F(QueryDispatcherTest, NewRunAfterAStopKeepsTheLateAnswersAndItsOwnCounters) {
  StartQueryRun(h.context);
  ASSERT_TRUE(WaitHeld(2));
  StopQueryRun(*h.context);
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  const std::size_t firstRunEvents = h.controls->Events().size();

  // The late workers of the first run still hold both places: the new run waits for them.
  StartQueryRun(h.context);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(h.Report()["requests"], 2);

  h.Release();
  ASSERT_TRUE(h.controls->WaitFor("finished", 2));
  auto events = h.controls->Events();
  std::vector<std::string> second(events.begin() + firstRunEvents, events.end());
  std::vector<std::string> remaining, available;
  for (const auto& e : second) {
    if (e.rfind("remaining:", 0) == 0) remaining.push_back(e.substr(10));
    if (e.rfind("available:", 0) == 0) available.push_back(e.substr(10));
  }
  EXPECT_EQ(remaining, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
  EXPECT_EQ(available, (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  int green = 0;
  for (std::size_t r = 0; r < kPlates.size(); ++r) {
    green += h.PlateColour(r) == kColourAvailable;
    EXPECT_EQ(h.list.Status(r), r == 1 ? RowStatus::Occupied : RowStatus::Available) << r;
  }
  EXPECT_EQ(std::to_string(green), available.back());
  EXPECT_EQ(h.Report()["requests"], 5);
  EXPECT_LE(h.Report()["maxConcurrent"], 2);
}

// A row the stopped run's late worker is still asking is owed to the new run as well: the new
// run ends only with that answer, also when it has asked every other row before it comes.
TEST_F(QueryDispatcherTest, NewRunEndsOnlyWithTheLateAnswers) {
  StartQueryRun(h.context);
  ASSERT_TRUE(WaitHeld(2));
  StopQueryRun(*h.context);
  ASSERT_TRUE(h.controls->WaitFor("finished"));

  StartQueryRun(h.context);
  // Row 1's late query stays at the service; row 0's answers, and the new run asks 2, 3 and 4.
  for (std::size_t r : {0, 2, 3, 4}) h.ReleasePlate(kPlates[r]);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.controls->Last("remaining:") == "1"; }));
  std::this_thread::sleep_for(300ms);  // time for an end that must not come
  EXPECT_EQ(h.controls->Count("finished"), 1);
  EXPECT_EQ(h.controls->Last("start:"), "0");
  EXPECT_EQ(Held(), 1);

  h.Release();
  ASSERT_TRUE(h.controls->WaitFor("finished", 2));
  auto events = h.controls->Events();
  EXPECT_EQ(
      std::vector<std::string>(events.end() - 5, events.end()),
      (std::vector<std::string>{"remaining:0", "start:1", "stop:0", "box:查询结束！", "finished"}));
  EXPECT_EQ(h.list.Status(1), RowStatus::Occupied);
  EXPECT_EQ(h.Report()["requests"], 5);
}

TEST_F(QueryDispatcherTest, SecondRunClearsColoursAndStatusesFirst) {
  h.Release();  // nothing is held from here on
  StartQueryRun(h.context);
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  ASSERT_EQ(h.list.Status(0), RowStatus::Available);

  HttpRequest(h.base() + "/query/clear", kHttpPost);
  h.list.Append(std::vector<Text>{Gbk("京A55555")}, "x", RowNumbering::OneBased);
  StartQueryRun(h.context);
  ASSERT_TRUE(h.controls->WaitFor("finished", 2));
  EXPECT_EQ(h.controls->Last("remaining:"), "0");
  EXPECT_EQ(h.controls->Last("available:"), "5");
  EXPECT_EQ(h.Report()["requests"], 6);
}

TEST(QueryDispatcher, EmptyListEndsAtOnce) {
  QueryHarness h;
  StartQueryRun(h.context);
  ASSERT_TRUE(h.controls->WaitFor("finished"));
  EXPECT_EQ(h.controls->Events(),
            (std::vector<std::string>{"start:0", "stop:1", "remaining:0", "available:0", "start:1",
                                      "stop:0", "box:查询结束！", "finished"}));
}

}  // namespace
}  // namespace cheyu::test
