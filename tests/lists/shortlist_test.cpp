// 收藏: a star and its note stay with the plate through the list commands and every order, and
// 显示 收藏 shows exactly the starred rows.
#include "lists/shortlist.h"

#include <gtest/gtest.h>

#include "lists/query_list.h"
#include "lists/query_view.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

std::vector<Text> ShownPlates(const QueryList& list, const Shortlist& starred, ViewOrder order) {
  QueryView view;
  std::vector<std::uint8_t> scores(list.Size());
  for (std::size_t i = 0; i < scores.size(); ++i) scores[i] = static_cast<std::uint8_t>(i * 7 % 5);
  view.Build(list, {order, false, {}, true}, false,
             {scores, [&](std::string_view plate) { return starred.IsStarred(plate); }});
  std::vector<Text> plates;
  for (std::size_t i = 0; i < view.Size(); ++i) plates.push_back(list.Plate(view.RealRow(i)));
  std::sort(plates.begin(), plates.end());
  return plates;
}

TEST(Shortlist, StarsStayWithTheirPlates) {
  using Command = void (*)(QueryList&);
  const struct {
    const char* what;
    Command command;
  } commands[] = {
      {"nothing", [](QueryList&) {}},
      {"去除重复", [](QueryList& l) { l.RemoveDuplicates(); }},
      {"删除选中", [](QueryList& l) { l.DeleteTicked(); }},
      {"反选 then 删除选中",
       [](QueryList& l) {
         l.InvertTicks();
         l.DeleteTicked();
       }},
  };
  for (const auto& c : commands) {
    QueryList list;
    // A plate twice, one with the spaces 去除重复 trims away.
    list.Append(std::vector<Text>{Gbk("京A88888"), Gbk("京A12345"), Gbk("京A88888"),
                                  Gbk(" 京A66666　"), Gbk("京A00000")},
                "2024-03-07", RowNumbering::OneBased);
    list.SetChecked(1, true);
    Shortlist starred;
    EXPECT_TRUE(starred.Star(Gbk("京A88888")));
    EXPECT_FALSE(starred.Star(Gbk("京A88888 ")));  // the same plate
    EXPECT_TRUE(starred.Star(Gbk(" 京A66666")));
    EXPECT_TRUE(starred.SetNote(Gbk("京A66666"), Gbk("  给妈妈 ")));
    EXPECT_FALSE(starred.SetNote(Gbk("京A00000"), Gbk("未收藏")));  // only a starred plate

    c.command(list);
    for (std::size_t r = 0; r < list.Size(); ++r) {
      const Text plate = list.Plate(r);
      const bool shouldBe =
          plate.find(Gbk("88888")) != Text::npos || plate.find(Gbk("66666")) != Text::npos;
      EXPECT_EQ(starred.IsStarred(plate), shouldBe) << c.what << " " << GbkToUtf8(plate);
    }
    EXPECT_EQ(starred.Note(Gbk("京A66666")), Gbk("给妈妈")) << c.what;
    EXPECT_EQ(starred.Note(Gbk("京A00000")), Text()) << c.what;

    // 显示 收藏 in every order shows the starred rows and only them.
    std::vector<Text> expected;
    for (std::size_t r = 0; r < list.Size(); ++r) {
      if (starred.IsStarred(list.Plate(r))) expected.push_back(list.Plate(r));
    }
    std::sort(expected.begin(), expected.end());
    for (ViewOrder order : {ViewOrder::List, ViewOrder::Plate, ViewOrder::Id, ViewOrder::Status,
                            ViewOrder::Note, ViewOrder::Score}) {
      EXPECT_EQ(ShownPlates(list, starred, order), expected)
          << c.what << " order " << static_cast<int>(order);
    }
  }
}

TEST(Shortlist, KeepsItsOrderAndShortNotes) {
  Shortlist starred;
  starred.Star(Gbk("京A1"));
  starred.Star(Gbk("京A2"));
  starred.Star(Gbk("京A3"));
  starred.Unstar(Gbk("京A2"));
  const Text longNote = Gbk(std::string(Shortlist::kNoteCharacters + 5, 'x'));
  starred.SetNote(Gbk("京A3"), longNote);
  const std::vector<ShortlistEntry> want{
      {Gbk("京A1"), {}}, {Gbk("京A3"), longNote.substr(0, Shortlist::kNoteCharacters)}};
  EXPECT_EQ(starred.Entries(), want);
  Shortlist restored;
  restored.Restore(std::vector<ShortlistEntry>{want[0], want[1], {Gbk("京A1"), Gbk("again")}});
  EXPECT_EQ(restored.Entries(), want);
  EXPECT_TRUE(restored.IsStarred(Gbk("京A3")));
}

}  // namespace
}  // namespace cheyu
