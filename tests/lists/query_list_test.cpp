#include "lists/query_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

#include "text/encoding.h"

namespace cheyu {
namespace {

struct RecordingObserver : ListPort {
  std::vector<ListChange> changes;
  void ListChanged(const ListChange& c) override { changes.push_back(c); }
};

std::vector<std::string> Column(const QueryList& list, int column) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < list.Size(); ++r) out.push_back(list.CellText(r, column));
  return out;
}

using Texts = std::vector<std::string>;

TEST(QueryListTest, AppendNumbersRowsFromTheirIndex) {
  QueryList list;
  list.Append(std::vector<Text>{"a", "b"}, "2020-05-01", RowNumbering::OneBased);
  list.Append(std::vector<Text>{"c"}, Gbk("由外部导入"), RowNumbering::ZeroBased);
  EXPECT_EQ(Column(list, 0), (Texts{"1", "2", "2"}));
  EXPECT_EQ(Column(list, 1), (Texts{"a", "b", "c"}));
  EXPECT_EQ(Column(list, 2), (Texts{"2020-05-01", "2020-05-01", Gbk("由外部导入")}));
  EXPECT_FALSE(list.Checked(0));
  EXPECT_EQ(list.Status(0), RowStatus::None);
  EXPECT_FALSE(list.CellColourAt(0, 1));
  EXPECT_EQ(list.CellText(9, 1), "");
}

// The rows a run owes are taken in list order, never one already being asked; an answer finds
// its row after list commands moved it, and none once it is gone.
TEST(QueryListTest, OwedRowsAreTakenInOrderAndAnswersFollowTheirRows) {
  const struct {
    const char* what;
    std::function<void(QueryList&)> command;
    std::optional<std::string> answered;  // the plate that got the answer of row "c"
  } cases[] = {
      {"nothing", [](QueryList&) {}, "c"},
      {"删除选中 before it",
       [](QueryList& l) {
         l.SetChecked(0, true);
         l.DeleteTicked();
       },
       "c"},
      {"删除选中 of it",
       [](QueryList& l) {
         l.SetChecked(2, true);
         l.DeleteTicked();
       },
       std::nullopt},
      {"去除重复", [](QueryList& l) { l.RemoveDuplicates(); }, "c"},
      {"全部删除", [](QueryList& l) { l.DeleteAll(); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QueryList list;
    list.Append(std::vector<Text>{"a", "a", "c", "d", "e"}, "x", RowNumbering::OneBased);
    list.MarkAllOwed();
    std::size_t cursor = 0;
    std::uint64_t layout = 0;
    std::vector<std::string> taken;
    std::optional<RowTicket> ticketOfC;
    for (int i = 0; i < 3; ++i) {
      auto t = list.TakeOwed(cursor, layout);
      ASSERT_TRUE(t);
      taken.push_back(t->plate);
      if (t->plate == "c") ticketOfC = t;
    }
    EXPECT_EQ(taken, (Texts{"a", "a", "c"}));
    c.command(list);
    RowAnswer answer;
    answer.status = RowStatus::Available;
    EXPECT_EQ(list.Answer(*ticketOfC, answer), c.answered.has_value());
    std::optional<std::string> got;
    for (std::size_t r = 0; r < list.Size(); ++r) {
      if (list.Status(r) == RowStatus::Available) got = list.Plate(r);
    }
    EXPECT_EQ(got, c.answered);
    // The rest still owed: those not taken come next, the taken ones are skipped.
    std::vector<std::string> next;
    while (auto t = list.TakeOwed(cursor, layout)) next.push_back(t->plate);
    EXPECT_EQ(next, list.Size() ? (Texts{"d", "e"}) : Texts{});
    EXPECT_EQ(list.OwedCount(), list.Size() ? list.Size() - (c.answered ? 1 : 0) : 0u);
  }
}

// 开始查询 starts every row from nothing: no status, no answer time, no colour.
TEST(QueryListTest, OwingEveryRowClearsEarlierAnswers) {
  QueryList list;
  list.Append(std::vector<Text>{"a", "b"}, "x", RowNumbering::OneBased);
  list.SetStatus(0, RowStatus::Available);
  list.SetAnsweredAt(0, 1700000000);
  list.SetCellColour(0, 1, kColourBlack, kColourAvailable);
  list.MarkAllOwed();
  EXPECT_EQ(list.Status(0), RowStatus::None);
  EXPECT_EQ(list.AnsweredAt(0), 0u);
  EXPECT_FALSE(list.CellColourAt(0, 1));
  EXPECT_EQ(list.OwedCount(), 2u);
  EXPECT_TRUE(list.Row(1)->owed);
}

TEST(QueryListTest, LongPlatesAreKeptWhole) {
  QueryList list;
  Text longPlate(40, 'x');
  list.Append(std::vector<Text>{longPlate, ""}, "", RowNumbering::OneBased);
  EXPECT_EQ(list.Plate(0), longPlate);
  EXPECT_EQ(list.Plate(1), "");
}

TEST(QueryListTest, LaterColourWinsAndResetRemovesAll) {
  QueryList list;
  list.Append(std::vector<Text>{"a", "b", "c", "d"}, "", RowNumbering::OneBased);
  list.SetCellColour(3, 1, kColourBlack, kColourQuerying);
  list.SetCellColour(3, 1, kColourBlack, kColourAvailable);
  EXPECT_EQ(list.CellColourAt(3, 1), (CellColour{kColourBlack, kColourAvailable}));
  EXPECT_FALSE(list.CellColourAt(3, 0));
  EXPECT_FALSE(list.CellColourAt(2, 1));
  list.SetCellColour(9, 1, 0, kColourOccupied);  // a row that is gone: ignored
  list.ResetCellColours();
  EXPECT_FALSE(list.CellColourAt(3, 1));
  list.SetCellColour(0, 1, 0, kColourOverdue);
  EXPECT_EQ(list.CellColourAt(0, 1)->background, kColourOverdue);
}

TEST(QueryListTest, TickAllAndInvertTwiceRestore) {
  QueryList list;
  list.Append(std::vector<Text>{"a", "b", "c"}, "", RowNumbering::OneBased);
  list.SetChecked(1, true);
  list.InvertTicks();
  EXPECT_TRUE(list.Checked(0) && !list.Checked(1) && list.Checked(2));
  list.InvertTicks();
  EXPECT_TRUE(!list.Checked(0) && list.Checked(1) && !list.Checked(2));
  list.TickAll();
  EXPECT_TRUE(list.Checked(0) && list.Checked(1) && list.Checked(2));
}

TEST(QueryListTest, DeleteTickedRenumbersAndKeepsRowState) {
  QueryList list;
  list.Append(std::vector<Text>{"r0", "r1", "r2", "r3", "r4"}, "d", RowNumbering::ZeroBased);
  for (std::size_t r : {0, 1, 3}) list.SetChecked(r, true);
  list.SetStatus(4, RowStatus::Available);
  list.SetCellColour(4, 1, 0, kColourAvailable);
  list.SetCellColour(0, 1, 0, kColourOccupied);
  list.DeleteTicked();
  EXPECT_EQ(Column(list, 0), (Texts{"1", "2"}));
  EXPECT_EQ(Column(list, 1), (Texts{"r2", "r4"}));
  EXPECT_EQ(list.Status(1), RowStatus::Available);
  // Colours follow their rows.
  EXPECT_FALSE(list.CellColourAt(0, 1));
  EXPECT_EQ(list.CellColourAt(1, 1)->background, kColourAvailable);
}

TEST(QueryListTest, DeleteAllRemovesRowsAndColours) {
  QueryList list;
  list.Append(std::vector<Text>{"a"}, "", RowNumbering::OneBased);
  list.SetCellColour(0, 1, 0, kColourAvailable);
  list.DeleteAll();
  EXPECT_EQ(list.Size(), 0u);
  list.Append(std::vector<Text>{"b"}, "", RowNumbering::OneBased);
  EXPECT_FALSE(list.CellColourAt(0, 1));
}

struct DedupeCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> rows;  // plate, column 2
  std::vector<std::pair<std::string, std::string>> expected;
};

class RemoveDuplicatesTest : public testing::TestWithParam<DedupeCase> {};

TEST_P(RemoveDuplicatesTest, KeepsFirstOccurrencesRebuilt) {
  QueryList list;
  for (const auto& [plate, note] : GetParam().rows) {
    list.Append(std::vector<Text>{plate}, note, RowNumbering::ZeroBased);
  }
  list.RemoveDuplicates();
  const auto& expected = GetParam().expected;
  ASSERT_EQ(list.Size(), expected.size());
  for (std::size_t r = 0; r < expected.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(list.CellText(r, 0), std::to_string(r + 1));
    EXPECT_EQ(list.Plate(r), expected[r].first);
    EXPECT_EQ(list.CellText(r, 2), expected[r].second);
  }
}

// Each kept row keeps its own tick, status, colour and answer time: those of the first row of its
// key, never those of a later duplicate.
struct DedupeResultCase {
  const char* name;
  std::vector<std::tuple<std::string, std::string, RowStatus, bool>> rows;  // plate, col 2, …
  std::vector<std::size_t> kept;  // the old rows that stay, in order
};

class RemoveDuplicatesResultsTest : public testing::TestWithParam<DedupeResultCase> {};

Colour ColourOf(RowStatus status) {
  switch (status) {
    case RowStatus::Available:
      return kColourAvailable;
    case RowStatus::Occupied:
      return kColourOccupied;
    default:
      return kColourQuerying;
  }
}

TEST_P(RemoveDuplicatesResultsTest, KeepsTheFirstRowsResults) {
  QueryList list;
  const auto& rows = GetParam().rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& [plate, note, status, checked] = rows[i];
    list.Append(std::vector<Text>{plate}, note, RowNumbering::OneBased);
    list.SetStatus(i, status);
    list.SetChecked(i, checked);
    list.SetAnsweredAt(i, static_cast<std::uint32_t>(1000 + i));
    if (status != RowStatus::None || checked) list.SetCellColour(i, 1, 0, ColourOf(status));
  }
  list.RemoveDuplicates();
  const auto& kept = GetParam().kept;
  ASSERT_EQ(list.Size(), kept.size());
  for (std::size_t r = 0; r < kept.size(); ++r) {
    SCOPED_TRACE(r);
    const auto& [plate, note, status, checked] = rows[kept[r]];
    EXPECT_EQ(list.Plate(r), plate);
    EXPECT_EQ(list.Status(r), status);
    EXPECT_EQ(list.Checked(r), checked);
    EXPECT_EQ(list.AnsweredAt(r), 1000 + kept[r]);
    auto colour = list.CellColourAt(r, 1);
    if (status != RowStatus::None || checked) {
      ASSERT_TRUE(colour);
      EXPECT_EQ(colour->background, ColourOf(status));
    } else {
      EXPECT_FALSE(colour);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveDuplicatesResultsTest,
                         testing::Values(DedupeResultCase{"FirstAvailableLaterOccupied",
                                                          {{"a", "d", RowStatus::Available, false},
                                                           {"a", "d", RowStatus::Occupied, true},
                                                           {"b", "d", RowStatus::None, false}},
                                                          {0, 2}},
                                         DedupeResultCase{"FirstUnansweredLaterAvailable",
                                                          {{"a", "d", RowStatus::None, false},
                                                           {"a", "d", RowStatus::Available, false},
                                                           {"b", "d", RowStatus::Occupied, true}},
                                                          {0, 2}},
                                         DedupeResultCase{"SamePlateOtherNoteKeepsBoth",
                                                          {{"a", "d", RowStatus::Occupied, false},
                                                           {"a", "e", RowStatus::Available, true},
                                                           {"a", "d", RowStatus::Available, false}},
                                                          {0, 1}},
                                         DedupeResultCase{
                                             "KeyWithBar",
                                             {{"a", "x|y", RowStatus::Available, true},
                                              {"a", "x|y", RowStatus::Occupied, false}},
                                             {0}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

const std::string kPlate = Gbk("京A12345");
const std::string kFailed = Gbk("Err.失败");

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveDuplicatesTest,
    testing::Values(DedupeCase{"SamePlateOtherNoteStays",
                               {{kPlate, "2020-05-01"}, {kPlate, "2020-05-01"}, {kPlate, kFailed}},
                               {{kPlate, "2020-05-01"}, {kPlate, kFailed}}},
                    DedupeCase{"EmptyNote", {{"a", ""}, {"a", ""}}, {{"a", ""}}},
                    DedupeCase{"PlateTrimmedAfterComparison",
                               {{" a", "d"}, {"a", "d"}, {" a", "d"}},
                               {{"a", "d"}, {"a", "d"}}},
                    DedupeCase{"FullWidthSpaceTrimmed",
                               {{"\xA1\xA1"
                                 "a\xA1\xA1",
                                 "d"}},
                               {{"a", "d"}}},
                    DedupeCase{
                        "CutAtEveryBar", {{"a", "x|y"}, {"a", "x|z"}}, {{"a", "x"}, {"a", "x"}}},
                    // "a|b" + "c" and "a" + "b|c" make the same key "a|b|c".
                    DedupeCase{"KeysWithBarsCompareWhole",
                               {{"a|b", "c"}, {"a", "b|c"}, {"a", "b"}},
                               {{"a", "b"}, {"a", "b"}}},
                    // The bar after a plate that ends in a lone lead byte still cuts.
                    DedupeCase{"LoneLeadByteBeforeTheKeyBar", {{"a\xAC", "d|x"}}, {{"a\xAC", "d"}}},
                    DedupeCase{"Empty", {}, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Enough rows that the keys crowd each other in the de-duplication's table: the first row of
// every key stays, in order, whatever its neighbours.
TEST(QueryListTest, RemoveDuplicatesKeepsTheFirstOfEveryKeyAmongMany) {
  QueryList list;
  const Texts dates = {"2020-05-01", "2021-06-02", ""};
  std::vector<std::pair<std::string, std::string>> expected;
  std::set<std::pair<std::string, std::string>> seen;
  for (int i = 0; i < 30000; ++i) {
    std::string plate = "A" + std::to_string((i * 7919) % 9001);
    const std::string& date = dates[i % 3];
    list.Append(std::vector<Text>{plate}, date, RowNumbering::ZeroBased);
    if (seen.insert({plate, date}).second) expected.emplace_back(plate, date);
  }
  list.RemoveDuplicates();
  ASSERT_EQ(list.Size(), expected.size());
  for (std::size_t r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(list.Plate(r), expected[r].first) << r;
    ASSERT_EQ(list.CellText(r, 2), expected[r].second) << r;
  }
}

TEST(QueryListTest, StatusesResetAndNoteReplaced) {
  QueryList list;
  list.Append(std::vector<Text>{"a", "b"}, "d", RowNumbering::OneBased);
  list.SetStatus(0, RowStatus::Available);
  list.SetNote(1, kFailed);
  list.ResetStatuses();
  EXPECT_EQ(list.Status(0), RowStatus::None);
  EXPECT_EQ(list.CellText(0, 2), "d");
  EXPECT_EQ(list.CellText(1, 2), kFailed);
}

TEST(QueryListTest, ObserverSeesRanges) {
  QueryList list;
  RecordingObserver observer;
  list.AddObserver(&observer);
  list.Append(std::vector<Text>{"a", "b", "c"}, "", RowNumbering::OneBased);
  list.SetCellColour(2, 1, 0, kColourQuerying);
  list.DeleteAll();
  list.RemoveObserver(&observer);
  list.Append(std::vector<Text>{"z"}, "", RowNumbering::OneBased);
  ASSERT_EQ(observer.changes.size(), 3u);
  EXPECT_EQ(observer.changes[0].kind, ListChange::Kind::Inserted);
  EXPECT_EQ(observer.changes[0].first, 0u);
  EXPECT_EQ(observer.changes[0].count, 3u);
  EXPECT_EQ(observer.changes[1].kind, ListChange::Kind::Changed);
  EXPECT_EQ(observer.changes[1].first, 2u);
  EXPECT_EQ(observer.changes[2].kind, ListChange::Kind::Reset);
}

// Two appending threads and an updating thread while a reader walks the rows: every row keeps
// its own number and nothing is lost.
TEST(QueryListConcurrencyTest, AppendsAndUpdatesWhileReading) {
  QueryList list;
  constexpr int kBatches = 200;
  auto appender = [&](const char* plate) {
    for (int i = 0; i < kBatches; ++i) {
      list.Append(std::vector<Text>(10, plate), "d", RowNumbering::OneBased);
    }
  };
  std::jthread a(appender, "a"), b(appender, "b");
  std::jthread updater([&] {
    for (int i = 0; i < 2000; ++i) {
      std::size_t n = list.Size();
      if (n) {
        list.SetStatus(i % n, RowStatus::Available);
        list.SetCellColour(i % n, 1, 0, kColourAvailable);
      }
    }
  });
  std::size_t seen = 0;
  while (seen < 2u * kBatches * 10) {
    seen = 0;
    list.Visit([&](const QueryRowView& row) { EXPECT_EQ(row.id, ++seen); });
  }
  a.join();
  b.join();
  updater.join();
  EXPECT_EQ(list.Size(), 2u * kBatches * 10);
}

}  // namespace
}  // namespace cheyu
