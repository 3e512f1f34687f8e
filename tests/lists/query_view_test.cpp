#include "lists/query_view.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace cheyu
