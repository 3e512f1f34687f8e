#include "lists/query_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "lists/number_file.h"
#include "lists/result_kind.h"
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
      {"全部删除", [](QueryList& l) { l.DeleteAll(); }, {0, 0, 0, 0, 0}},
  };
  QueryList list;
  for (const auto& step : steps) {
    step.apply(list);
    EXPECT_EQ(Counts(list), step.counts) << step.command;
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
  const struct {
    const char* name;
    ViewChoice choice;
    std::vector<Text> plates;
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
  };
  for (const auto& c : cases) {
    QueryView view;
    view.Build(list, c.choice, false);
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

}  // namespace
}  // namespace cheyu
