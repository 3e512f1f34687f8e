// Every way a query run ends (stop, the program closed, the program killed, an outage, the end
// of the list) and then every list command, over ten rows against the stand-in: the counts line,
// the run's closing line and the rows agree, and 继续查询 asks exactly the rows still owed, each
// once, however the run ended and whatever command came between.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "lists/query_view.h"
#include "lists/result_kind.h"
#include "lists/segment_list.h"
#include "query_harness.h"
#include "session/session_database.h"
#include "session/session_store.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

enum class Ending { Stop, Close, Kill, Outage, End };
enum class Command { None, DeleteTicked, RemoveDuplicates, Import, Sort };

class LogLines {
 public:
  std::function<void(const Text&)> Sink() {
    return [this](const Text& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(GbkToUtf8(line));
    };
  }
  // The last line starting with `prefix`, "" when none.
  std::string Last(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
      if (it->rfind(prefix, 0) == 0) return *it;
    }
    return {};
  }
  int Count(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const auto& l) { return l.rfind(prefix, 0) == 0; }));
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

std::string CountsLine(const QueryList& list) {
  return GbkToUtf8(ResultCountsText(CountResults(list)));
}

// The closing line of the last run, without its ending: "本次查询结束：" + the counts.
std::string SummaryCounts(const LogLines& log) {
  std::string line = log.Last("本次查询结束：");
  line = line.substr(std::string("本次查询结束：").size());
  return line.substr(0, line.find("，"));
}

// The plates the service was asked about, in arrival order (UTF-8).
std::vector<std::string> PlatesAsked(const nlohmann::json& report) {
  std::vector<std::string> plates;
  for (const auto& item : report["bodies"]) {
    const std::string body = item;
    const std::string encoded = body.substr(5, body.find('&') - 5);
    for (int i = 0; i < 10; ++i) {
      std::string plate = QueryHarness::NumberedPlates(10)[i];
      if (UrlEncode(Gbk(plate), true, true) == encoded) plates.push_back(plate);
    }
  }
  return plates;
}

class RunEndingsTest : public ::testing::TestWithParam<std::tuple<Ending, Command>> {};

TEST_P(RunEndingsTest, CountsAgreeAndResumeAsksTheOwedRows) {
  const auto [ending, command] = GetParam();
  QueryHarness h({"--query-hold", "--query-occupied", "京A00001"});
  LogLines log;
  h.context->log = log.Sink();
  h.overdue.Append(Gbk("京A00004"));
  // Nine plates and the third once more: 去除重复 drops the last row.
  std::vector<std::string> plates = QueryHarness::NumberedPlates(9);
  plates.push_back(plates[2]);
  h.AddRows(plates);
  TempDir dir("cheyu-run-endings");
  SegmentList segments;
  auto store = std::make_unique<SessionStore>(dir.utf8(), nullptr);
  store->Watch(segments, h.list);

  StartQueryRun(h.context);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] { return h.Report()["held"] == 2; }));
  h.Release(2);  // rows 0 and 1 are answered, rows 2 and 3 are then held
  ASSERT_TRUE(QueryHarness::WaitUntil(
      [&] { return h.Report()["requests"] == 4 && h.Report()["held"] == 2; }));
  auto quiet = [&] {
    return QueryHarness::WaitUntil([&] {
      std::lock_guard lock(h.state.mutex);
      return h.state.inFlight == 0 && log.Count("本次查询结束：") == 1;
    });
  };
  const char* expected = "";
  switch (ending) {
    case Ending::Stop:
      StopQueryRun(*h.context);
      h.Release();
      ASSERT_TRUE(quiet());
      expected = "可用：3  占用：1  逾期：0  未得结果：0  未查询：6";
      break;
    case Ending::End:
      h.Release();
      ASSERT_TRUE(quiet());
      expected = "可用：8  占用：1  逾期：1  未得结果：0  未查询：0";
      break;
    case Ending::Outage:
      HttpRequest(h.base() + "/query/outage", kHttpPost, "query=500");
      h.Release();
      ASSERT_TRUE(QueryHarness::WaitUntil([&] {
        std::lock_guard lock(h.state.mutex);
        return h.state.current->paused && h.state.inFlight == 0;
      }));
      StopQueryRun(*h.context);
      ASSERT_TRUE(quiet());
      HttpRequest(h.base() + "/query/outage", kHttpPost, "query=none");
      expected = "可用：1  占用：1  逾期：1  未得结果：0  未查询：7";
      break;
    case Ending::Close:
      // The program ends: its threads are told to stop, the late answers still come, the store
      // writes its last changes, and the next start reads them back.
      h.StopThreads();
      h.Release();
      ASSERT_TRUE(quiet());
      store.reset();
      store = std::make_unique<SessionStore>(dir.utf8(), nullptr);
      h.list.Restore(store->TakeRestored().queries);
      expected = "可用：3  占用：1  逾期：0  未得结果：0  未查询：6";
      break;
    case Ending::Kill: {
      // What the file holds at this moment is what a kill leaves: rows 2 and 3 grey and owed.
      store->Flush();
      auto left = SessionDatabase::ReadOnly(dir / kSessionFileName);
      ASSERT_TRUE(left);
      StopQueryRun(*h.context);
      h.Release();
      ASSERT_TRUE(quiet());
      h.list.Restore(left->queries);
      for (std::size_t r = 2; r < 4; ++r) EXPECT_FALSE(h.PlateColour(r)) << r;
      expected = "可用：1  占用：1  逾期：0  未得结果：0  未查询：8";
      break;
    }
  }
  EXPECT_EQ(CountsLine(h.list), expected);
  if (ending != Ending::Kill) {
    EXPECT_EQ(SummaryCounts(log), expected);
  }
  if (ending != Ending::Close && ending != Ending::Kill) {
    EXPECT_EQ(h.controls->Last("remaining:"), std::to_string(h.list.OwedCount()));
  }

  std::size_t imported = 0;
  switch (command) {
    case Command::None:
      break;
    case Command::DeleteTicked:
      h.list.SetChecked(1, true);  // answered
      h.list.SetChecked(6, true);  // owed unless the list was done
      h.list.DeleteTicked();
      break;
    case Command::RemoveDuplicates:
      h.list.RemoveDuplicates();
      ASSERT_EQ(h.list.Size(), 9u);
      break;
    case Command::Import: {
      std::vector<Text> more = {Gbk("京B00000"), Gbk("京B00001")};
      h.list.Append(more, "由外部导入"_gbk, RowNumbering::ZeroBased);
      imported = more.size();
      break;
    }
    case Command::Sort: {
      QueryView view;
      view.Build(h.list, {ViewOrder::Plate, true, std::nullopt}, false);
      ASSERT_EQ(view.Size(), h.list.Size());
      break;
    }
  }
  // What 继续查询 has to ask: the owed rows now in the list (the overdue one is found without
  // asking). They are taken in list order; two at once may reach the service the other way round.
  std::vector<std::string> owed;
  std::multiset<std::string> owedPlates;
  for (std::size_t r = 0; r < h.list.Size(); ++r) {
    auto row = h.list.Row(r);
    if (!row->owed) continue;
    owed.push_back(GbkToUtf8(row->plate));
    if (owed.back() != "京A00004") owedPlates.insert(owed.back());
  }
  const auto before = CountResults(h.list);
  EXPECT_EQ(before[ResultKind::NotQueried], owed.size() + imported);

  HttpRequest(h.base() + "/query/clear", kHttpPost);
  StartQueryRun(h.context, RunKind::Resume);
  ASSERT_TRUE(QueryHarness::WaitUntil([&] {
    std::lock_guard lock(h.state.mutex);
    return h.state.inFlight == 0 && log.Count("本次查询结束：") == 2;
  }));
  const std::vector<std::string> asked = PlatesAsked(h.Report());
  EXPECT_EQ(std::multiset<std::string>(asked.begin(), asked.end()), owedPlates);
  EXPECT_LE(h.Report()["maxConcurrent"], 2);
  EXPECT_EQ(h.list.OwedCount(), 0u);
  const auto after = CountResults(h.list);
  EXPECT_EQ(after[ResultKind::NotQueried], imported);
  EXPECT_EQ(after[ResultKind::NoResult], 0u);
  EXPECT_EQ(SummaryCounts(log), CountsLine(h.list));
  EXPECT_EQ(h.controls->Last("remaining:"), "0");
  for (std::size_t r = 0; r < h.list.Size(); ++r) EXPECT_NE(h.PlateColour(r), kColourQuerying) << r;
  store.reset();
}

std::string Name(const ::testing::TestParamInfo<RunEndingsTest::ParamType>& info) {
  static const char* endings[] = {"Stop", "Close", "Kill", "Outage", "End"};
  static const char* commands[] = {"None", "DeleteTicked", "RemoveDuplicates", "Import", "Sort"};
  return std::string(endings[static_cast<int>(std::get<0>(info.param))]) + "Then" +
         commands[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EveryEndingAndCommand, RunEndingsTest,
                         ::testing::Combine(::testing::Values(Ending::Stop, Ending::Close,
                                                              Ending::Kill, Ending::Outage,
                                                              Ending::End),
                                            ::testing::Values(Command::None, Command::DeleteTicked,
                                                              Command::RemoveDuplicates,
                                                              Command::Import, Command::Sort)),
                         Name);

}  // namespace
}  // namespace cheyu::test
