#include "lists/query_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "lists/changed_rows.h"
#include "lists/number_file.h"
#include "lists/result_kind.h"
#include "lists/result_tally.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using Kind = ResultKind;

// Five rows as a finished run leaves them: answered 可用 and 占用, an overdue plate, a failed
// query, one not reached.
void FillAnsweredRows(QueryList& list) {
  std::vector<Text> plates = {"A5", "A3", "A9", "A1", "A7"};
  list.Append(plates, "2024-05-01", RowNumbering::OneBased);
  list.SetCellColour(0, 1, kColourBlack, kColourAvailable);
  list.SetStatus(0, RowStatus::Available);
  list.SetCellColour(1, 1, kColourBlack, kColourOccupied);
  list.SetStatus(1, RowStatus::Occupied);
  list.SetCellColour(2, 1, kColourBlack, kColourOverdue);
  list.SetCellColour(3, 1, kColourBlack, kColourQuerying);
  list.SetNote(3, "Err.失败"_gbk);
  list.SetAnsweredAt(3, 1700000000);
}

std::vector<std::size_t> Counts(const QueryList& list) {
  ResultCounts c = CountResults(list);
  return {c.of.begin(), c.of.end()};
}

TEST(ResultCountsTest, StayTrueAfterEveryListCommand) {
  const struct {
    const char* command;
    void (*apply)(QueryList&);
    std::vector<std::size_t> counts;  // 可用, 占用, 逾期, 未得结果, 未查询
  } steps[] = {
      {"run", [](QueryList& l) { FillAnsweredRows(l); }, {1, 1, 1, 1, 1}},
      {"全选", [](QueryList& l) { l.TickAll(); }, {1, 1, 1, 1, 1}},
      {"反选", [](QueryList& l) { l.InvertTicks(); }, {1, 1, 1, 1, 1}},
      {"tick 可用 and 未查询",
       [](QueryList& l) {
         l.SetChecked(0, true);
         l.SetChecked(4, true);
       },
       {1, 1, 1, 1, 1}},
      {"删除选中", [](QueryList& l) { l.DeleteTicked(); }, {0, 1, 1, 1, 0}},
      {"import",
       [](QueryList& l) {
         l.Append(ParseNumberLines("A3\r\nA3\r\n"), "x", RowNumbering::ZeroBased);
       },
       {0, 1, 1, 1, 2}},
      // The kept rows keep their results; of the two imported "A3" one goes.
      {"去除重复", [](QueryList& l) { l.RemoveDuplicates(); }, {0, 1, 1, 1, 1}},
      {"answered", [](QueryList& l) { l.SetStatus(3, RowStatus::Available); }, {1, 1, 1, 1, 0}},
      {"painted overdue",
       [](QueryList& l) { l.SetCellColour(2, kPlateColumn, kColourBlack, kColourOverdue); },
       {1, 1, 2, 0, 0}},
      {"a new run", [](QueryList& l) { l.MarkAllOwed(); }, {0, 0, 0, 0, 4}},
      {"answered in the new run",
       [](QueryList& l) { l.SetStatus(0, RowStatus::Occupied); },
       {0, 1, 0, 0, 3}},
      {"全部删除", [](QueryList& l) { l.DeleteAll(); }, {0, 0, 0, 0, 0}},
  };
  QueryList list;
  // The tally kept from the changed rows counts as a fresh count does, asked after each step.
  ResultTally tally(list);
  for (const auto& step : steps) {
    step.apply(list);
    EXPECT_EQ(Counts(list), step.counts) << step.command;
    const ResultCounts& kept = tally.Counts();
    EXPECT_EQ(std::vector<std::size_t>(kept.of.begin(), kept.of.end()), step.counts)
        << step.command << ", kept";
  }
  EXPECT_EQ(GbkToUtf8(ResultCountsText(CountResults(list))),
            "可用：0  占用：0  逾期：0  未得结果：0  未查询：0");
}

std::vector<Text> Plates(const QueryList& list, const QueryView& view) {
  std::vector<Text> out;
  for (std::size_t i = 0; i < view.Size(); ++i) out.push_back(list.Plate(view.RealRow(i)));
  return out;
}

TEST(QueryViewTest, OrdersAndFilters) {
  QueryList list;
  FillAnsweredRows(list);
  list.Append(std::vector<Text>{"A2"}, "2023-01-01", RowNumbering::ZeroBased);  // id 5 as A7
  // 靓号分 of the first four rows; the last two are not scored yet and count as 0.
  const std::vector<std::uint8_t> scores = {10, 50, 10, 90};
  const struct {
    const char* name;
    ViewChoice choice;
    std::vector<Text> plates;
    ViewMarks marks = {};
  } cases[] = {
      {"list", {}, {"A5", "A3", "A9", "A1", "A7", "A2"}},
      {"plate", {ViewOrder::Plate, false, {}}, {"A1", "A2", "A3", "A5", "A7", "A9"}},
      {"plate down", {ViewOrder::Plate, true, {}}, {"A9", "A7", "A5", "A3", "A2", "A1"}},
      {"id", {ViewOrder::Id, true, {}}, {"A2", "A7", "A1", "A9", "A3", "A5"}},
      {"column 2", {ViewOrder::Note, false, {}}, {"A2", "A5", "A3", "A9", "A7", "A1"}},
      {"status", {ViewOrder::Status, false, {}}, {"A5", "A3", "A9", "A1", "A7", "A2"}},
      {"status down", {ViewOrder::Status, true, {}}, {"A2", "A7", "A1", "A9", "A3", "A5"}},
      {"only 未查询 by plate", {ViewOrder::Plate, false, Kind::NotQueried}, {"A2", "A7"}},
      {"only 逾期", {ViewOrder::List, false, Kind::Overdue}, {"A9"}},
      {"only 可用", {ViewOrder::List, false, Kind::Available}, {"A5"}},
      {"score", {ViewOrder::Score, false, {}}, {"A1", "A3", "A5", "A9", "A7", "A2"}, {scores}},
      {"score down", {ViewOrder::Score, true, {}}, {"A2", "A7", "A9", "A5", "A3", "A1"}, {scores}},
      {"only 未查询 by score", {ViewOrder::Score, false, Kind::NotQueried}, {"A7", "A2"}, {scores}},
      {"only 收藏 by score",
       {ViewOrder::Score, false, {}, true},
       {"A3", "A9", "A2"},
       {scores, [](std::string_view p) { return p == "A3" || p == "A9" || p == "A2"; }}},
  };
  for (const auto& c : cases) {
    QueryView view;
    view.Build(list, c.choice, false, c.marks);
    EXPECT_EQ(Plates(list, view), c.plates) << c.name;
    for (std::size_t i = 0; i < view.Size(); ++i) EXPECT_EQ(view.ViewRow(view.RealRow(i)), i);
  }
}

// 今日新增 and 已消失: only the rows whose plates the history names, in any order.
TEST(QueryViewTest, ShowsOnlyTheNumbersOfASet) {
  QueryList list;
  FillAnsweredRows(list);
  ViewChoice choice;
  choice.order = ViewOrder::Plate;
  const std::unordered_set<Text> some{"A7", "A3", "B1"}, none;
  choice.plates = &some;
  QueryView view;
  view.Build(list, choice, false);
  EXPECT_EQ(Plates(list, view), (std::vector<Text>{"A3", "A7"}));
  choice.order = ViewOrder::List;
  choice.plates = &none;
  EXPECT_FALSE(QueryView::IsIdentity(choice));
  view.Build(list, choice, false);
  EXPECT_EQ(view.Size(), 0u);
}

// A run answers rows and the import appends while a plate-sorted, filtered view is shown.
TEST(QueryViewTest, FollowsAnsweredAndAppendedRows) {
  QueryList list;
  list.Append(std::vector<Text>{"B4", "B2", "B8"}, "d", RowNumbering::OneBased);
  QueryView view;
  ViewChoice choice{ViewOrder::Plate, false, Kind::NotQueried};
  view.Build(list, choice, false);
  EXPECT_EQ(Plates(list, view), (std::vector<Text>{"B2", "B4", "B8"}));
  list.SetStatus(1, RowStatus::Available);
  list.Append(std::vector<Text>{"B1", "B9"}, "d", RowNumbering::OneBased);
  view.Build(list, choice, true);
  EXPECT_EQ(Plates(list, view), (std::vector<Text>{"B1", "B4", "B8", "B9"}));
  EXPECT_FALSE(view.ViewRow(1));
  // 删除选中 changed the rows: the plate order is made again.
  list.SetChecked(0, true);
  list.DeleteTicked();
  view.Build(list, choice, false);
  EXPECT_EQ(Plates(list, view), (std::vector<Text>{"B1", "B8", "B9"}));
}

std::vector<std::size_t> RealRows(const QueryView& view) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < view.Size(); ++i) rows.push_back(view.RealRow(i));
  return rows;
}

// The rows of `plates` by plate, bytewise, equal plates in list order: built at once, and built
// on the first `kept` rows and then extended by the rest.
void ExpectPlateOrder(const std::vector<Text>& plates, std::size_t kept,
                      const std::vector<std::size_t>& order) {
  const ViewChoice byPlate{ViewOrder::Plate, false, {}};
  QueryList whole;
  whole.Append(plates, "d", RowNumbering::OneBased);
  QueryView fresh;
  fresh.Build(whole, byPlate, false);
  EXPECT_EQ(RealRows(fresh), order) << "a fresh build";

  QueryList growing;
  growing.Append(std::vector<Text>(plates.begin(), plates.begin() + kept), "d",
                 RowNumbering::OneBased);
  QueryView extended;
  extended.Build(growing, byPlate, false);
  growing.Append(std::vector<Text>(plates.begin() + kept, plates.end()), "d",
                 RowNumbering::OneBased);
  extended.Build(growing, byPlate, true);
  EXPECT_EQ(RealRows(extended), order) << "extended after " << kept << " rows";
}

TEST(QueryViewTest, PlateOrderIsBytewiseBeyondTheKeyAndWithNulBytes) {
  const Text p16 = "0123456789ABCDEF";  // as long as the view's key
  const Text nul(1, '\0');
  const struct {
    const char* what;
    std::vector<Text> plates;
    std::size_t kept;
    std::vector<std::size_t> order;
  } cases[] = {
      {"longer than the key, the shorter tail appended", {p16 + "b", p16 + "a"}, 1, {1, 0}},
      {"longer than the key, among others",
       {p16 + "b", "1", p16 + "a", p16 + "c"},
       2,
       {2, 0, 3, 1}},
      {"a plate of the key's length before its longer forms",
       {p16 + "x", p16, p16 + "\x01"},
       1,
       {1, 2, 0}},
      {"NUL bytes after the plate", {"A" + nul, "A"}, 0, {1, 0}},
      {"NUL bytes, appended", {"A" + nul, "A", "A" + nul + nul, "A" + nul + "B"}, 2, {1, 0, 2, 3}},
      {"equal plates keep list order", {"B", "A", "B", "A"}, 3, {1, 3, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectPlateOrder(c.plates, c.kept, c.order);
  }
}

// Random plates over few bytes, long ones and NULs among them: every way of building gives the
// order of a plain stable sort.
TEST(QueryViewTest, FreshAndExtendedPlateOrdersAgreeWithASort) {
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  const char bytes[] = {'\0', 'A', 'B', '\xFF'};
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<Text> plates(60);
    for (Text& plate : plates) {
      plate = std::string(next() % 2 ? 16 : 0, 'A');  // half share the key's whole length
      for (std::size_t n = next() % 5; n > 0; --n) plate += bytes[next() % 4];
    }
    std::vector<std::size_t> order(plates.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return plates[a] < plates[b]; });
    ExpectPlateOrder(plates, next() % plates.size(), order);
  }
}

// Every choice, brought up to date from the rows a step changed, shows what a fresh build shows:
// rows leave and enter a filtered view, column 2 gets texts that rank between the others, rows
// are appended, equal keys keep list order, and a command that moves rows is noticed. Scores
// and stars come with the rows' indices. A view rescored at each step by other scores (another
// 我的数字) shows what a fresh build with those scores shows.
TEST(QueryViewTest, UpdateFromChangedRowsGivesTheFreshView) {
  const Text p16 = "0123456789ABCDEF";
  const Text nul(1, '\0');
  std::vector<Text> plates;
  for (int i = 0; i < 48; ++i) {
    const Text stems[] = {"B2", "A7", p16 + "b", "A7", "C" + nul, p16 + "a", "C", "A1"};
    plates.push_back(stems[i % 8] + (i % 3 ? "" : std::to_string(i % 5)));
  }
  const struct {
    const char* name;
    void (*apply)(QueryList&);
    bool heard = true;   // false: the view is told of no change, as if it came while refreshing
    bool still = false;  // true: no view shows other rows or another order after it
  } steps[] = {
      {"answered",
       [](QueryList& l) {
         for (std::size_t r = 0; r < l.Size(); r += 3) {
           l.SetStatus(r, r % 2 ? RowStatus::Occupied : RowStatus::Available);
         }
       }},
      {"overdue and failed",
       [](QueryList& l) {
         for (std::size_t r = 1; r < l.Size(); r += 5) {
           l.SetCellColour(r, kPlateColumn, kColourBlack, kColourOverdue);
         }
         for (std::size_t r = 2; r < l.Size(); r += 7) {
           l.SetCellColour(r, kPlateColumn, kColourBlack, kColourQuerying);
           l.SetNote(r, r % 2 ? "2024-05-15 Err.超时"_gbk : "0 first");
           l.SetAnsweredAt(r, 1700000000);
         }
       }},
      {"recoloured past the plate, in place",
       [](QueryList& l) {
         for (std::size_t r = 0; r < l.Size(); r += 2) {
           l.SetCellColour(r, kNoteColumn, kColourBlack, kColourOccupied);
         }
       },
       true, true},
      {"appended",
       [](QueryList& l) {
         l.Append(std::vector<Text>{"A7", "B2", "A0", "Z9"}, "2024-05-15", RowNumbering::ZeroBased);
       }},
      {"answered again",
       [](QueryList& l) {
         for (std::size_t r = 0; r < l.Size(); r += 4) l.SetStatus(r, RowStatus::None);
         l.SetStatus(l.Size() - 1, RowStatus::Available);
         l.SetNote(l.Size() - 2, "2024-05-15");
       }},
      {"a new run", [](QueryList& l) { l.ResetStatuses(); }},
      {"answered after the new run",
       [](QueryList& l) {
         for (std::size_t r = 5; r < 20; ++r) l.SetStatus(r, RowStatus::Occupied);
       }},
      {"删除选中",
       [](QueryList& l) {
         l.SetChecked(3, true);
         l.SetChecked(30, true);
         l.DeleteTicked();
         l.SetStatus(0, RowStatus::Available);
       }},
      {"全部删除 and a new import, unheard",
       [](QueryList& l) {
         l.DeleteAll();
         l.Append(std::vector<Text>{"D2", "D1", "A7", "D1"}, "x", RowNumbering::ZeroBased);
       },
       false},
  };
  const std::unordered_set<Text> somePlates = {"A7", "C", "Z9", p16 + "a"};
  std::vector<ViewChoice> choices;
  for (ViewOrder order : {ViewOrder::List, ViewOrder::Id, ViewOrder::Plate, ViewOrder::Note,
                          ViewOrder::Status, ViewOrder::Score}) {
    for (bool descending : {false, true}) {
      for (bool starred : {false, true}) {
        choices.push_back({order, descending, {}, starred});
        for (std::size_t k = 0; k < kResultKinds; ++k) {
          choices.push_back({order, descending, static_cast<ResultKind>(k), starred});
        }
      }
      choices.push_back({order, descending, {}, false, &somePlates});
      choices.push_back({order, descending, ResultKind::NotQueried, false, &somePlates});
    }
  }
  std::vector<std::uint8_t> scores(100);
  for (std::size_t r = 0; r < scores.size(); ++r) scores[r] = static_cast<std::uint8_t>(r * 37 % 5);
  auto starred = [](std::string_view plate) { return plate.starts_with("A"); };
  const ViewMarks marks{scores, starred};
  // Other scores, one step's for each step: some rows not scored yet, many equal scores.
  std::vector<std::vector<std::uint8_t>> newerScores;
  for (std::size_t step = 0; step < std::size(steps); ++step) {
    std::vector<std::uint8_t> s(30 + step * 7);
    for (std::size_t r = 0; r < s.size(); ++r) {
      s[r] = static_cast<std::uint8_t>((r * (step + 3) + step) % 4 * 25);
    }
    newerScores.push_back(std::move(s));
  }
  for (const ViewChoice& choice : choices) {
    SCOPED_TRACE(testing::Message()
                 << "order " << static_cast<int>(choice.order)
                 << (choice.descending ? " descending" : "") << " only "
                 << (choice.only ? static_cast<int>(*choice.only) : -1)
                 << (choice.starredOnly ? " starred" : "") << (choice.plates ? " in a set" : ""));
    QueryList list;
    list.Append(std::vector<Text>(plates.begin(), plates.begin() + 40), "2024-06-01",
                RowNumbering::OneBased);
    list.Append(std::vector<Text>(plates.begin() + 40, plates.end()), "2024-05-01",
                RowNumbering::OneBased);
    ChangedRows changed;
    list.AddObserver(&changed);
    QueryView view, rescored;
    view.Build(list, choice, false, marks);
    rescored.Build(list, choice, false, marks);
    for (std::size_t k = 0; k < std::size(steps); ++k) {
      const auto& step = steps[k];
      step.apply(list);
      std::vector<RowRange> rows = changed.Take();
      if (!step.heard) rows.clear();
      // The view says before it moves a row, still showing the rows as they were; when it
      // does not say, nothing moved.
      const std::vector<std::size_t> before = RealRows(view);
      int told = 0;
      view.Update(list, rows, marks, [&] {
        ++told;
        EXPECT_EQ(RealRows(view), before) << step.name;
      });
      EXPECT_LE(told, 1) << step.name;
      if (!told) {
        EXPECT_EQ(RealRows(view), before) << step.name;
      }
      if (step.still) {
        EXPECT_EQ(told, 0) << step.name;
      }
      const ViewMarks newer{newerScores[k], starred};
      rescored.Rescore(list, rows, newer);
      std::vector<std::size_t> asked;  // every row and two past the end, many times over
      for (int n = 0; n < 6; ++n) {
        for (std::size_t r = 0; r < list.Size() + 2; ++r) asked.push_back(r);
      }
      for (auto [got, what, m] :
           {std::tuple{&view, "updated", &marks}, std::tuple{&rescored, "rescored", &newer}}) {
        QueryView fresh;
        fresh.Build(list, choice, false, *m);
        ASSERT_EQ(RealRows(*got), RealRows(fresh)) << step.name << ", " << what;
        const std::vector<std::optional<std::size_t>> many = got->ViewRows(asked);
        ASSERT_EQ(many.size(), asked.size());
        for (std::size_t a = 0; a < asked.size(); ++a) {
          ASSERT_EQ(got->ViewRow(asked[a]), fresh.ViewRow(asked[a]))
              << step.name << ", " << what << ", row " << asked[a];
          ASSERT_EQ(many[a], fresh.ViewRow(asked[a]))
              << step.name << ", " << what << ", row " << asked[a];
        }
      }
    }
    list.RemoveObserver(&changed);
  }
}

// The hook gives the changed rows once each, in order, runs joined; many rows at once, and a
// command that moves or replaces rows, give all.
TEST(ChangedRowsTest, TakesTheRowsChangedSinceTheLastTake) {
  using Change = ListChange::Kind;
  const struct {
    const char* what;
    std::vector<ListChange> changes;
    std::vector<std::pair<std::size_t, std::size_t>> taken;  // first, count
  } cases[] = {
      {"nothing", {}, {}},
      {"scattered, twice over",
       {{Change::Changed, 9, 1}, {Change::Changed, 2, 1}, {Change::Changed, 9, 1}},
       {{2, 1}, {9, 1}}},
      {"a run of rows",
       {{Change::Changed, 4, 1}, {Change::Changed, 5, 2}, {Change::Changed, 3, 1}},
       {{3, 4}}},
      {"appended rows are read anyway",
       {{Change::Inserted, 0, 10}, {Change::Changed, 1, 1}},
       {{1, 1}}},
      {"many rows at once", {{Change::Changed, 0, 100000}}, {{0, SIZE_MAX}}},
      {"rows removed", {{Change::Changed, 1, 1}, {Change::Removed, 0, 1}}, {{0, SIZE_MAX}}},
      {"a reset", {{Change::Reset}, {Change::Changed, 1, 1}}, {{0, SIZE_MAX}}},
  };
  ChangedRows rows;
  for (const auto& c : cases) {
    for (const ListChange& change : c.changes) rows.ListChanged(change);
    std::vector<std::pair<std::size_t, std::size_t>> taken;
    for (const RowRange& r : rows.Take()) taken.emplace_back(r.first, r.count);
    EXPECT_EQ(taken, c.taken) << c.what;
    EXPECT_TRUE(rows.Take().empty()) << c.what << ": taken twice";
  }
}

}  // namespace
}  // namespace cheyu
