// 收藏: a star and its note stay with the plate through the list commands and every order, and
// 显示 收藏 shows exactly the starred rows.
#include "lists/shortlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// The plates in the order they were starred (neither sorted nor reversed), kept through an
// unstar in the middle and a star given again; notes cut after kNoteCharacters characters, never
// inside a two-byte character, on SetNote and on Restore alike.
TEST(Shortlist, KeepsItsOrderAndShortNotes) {
  Shortlist starred;
  for (const char* plate : {"京B20", "京C30", "京A10", "京D40"}) starred.Star(Gbk(plate));
  starred.Unstar(Gbk("京C30"));
  EXPECT_TRUE(starred.SetNote(Gbk("京D40"), Gbk("最后")));  // its place moved up by the unstar
  starred.Star(Gbk("京C30"));
  std::vector<std::string> order;
  for (const ShortlistEntry& e : starred.Entries()) order.push_back(GbkToUtf8(e.plate));
  EXPECT_EQ(order, (std::vector<std::string>{"京B20", "京A10", "京D40", "京C30"}));
  EXPECT_EQ(starred.Note(Gbk("京D40")), Gbk("最后"));
  EXPECT_EQ(starred.Note(Gbk("京C30")), Text()) << "a star given again starts without a note";

  static_assert(Shortlist::kNoteCharacters == 40);
  auto repeat = [](const char* piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
  };
  const struct {
    const char* what;
    std::string note;  // UTF-8
    std::string kept;
  } notes[] = {
      {"40 characters", repeat("好", 40), repeat("好", 40)},
      {"45 characters", repeat("好", 40) + "号牌留给爸", repeat("好", 40)},
      {"39 letters, then two characters", repeat("x", 39) + "妈妈", repeat("x", 39) + "妈"},
      {"mixed, 41 characters", repeat("8号", 20) + "A", repeat("8号", 20)},
      {"spaces round it", "  给妈妈　", "给妈妈"},
  };
  for (const auto& c : notes) {
    Shortlist one;
    one.Star(Gbk("京A88888"));
    one.SetNote(Gbk("京A88888"), Gbk(c.note));
    EXPECT_EQ(GbkToUtf8(one.Note(Gbk("京A88888"))), c.kept) << c.what;
    one.Restore(std::vector<ShortlistEntry>{{Gbk("京A88888"), Gbk(c.note)}});
    EXPECT_EQ(GbkToUtf8(one.Note(Gbk("京A88888"))), c.kept) << c.what << ", restored";
  }

  // Restore keeps the order it is given and the first of a plate given twice.
  Shortlist restored;
  restored.Restore(std::vector<ShortlistEntry>{{Gbk("京Z9"), {}},
                                               {Gbk("京A1"), Gbk("一")},
                                               {Gbk(" 京Z9"), Gbk("again")},
                                               {Gbk("京M5"), {}}});
  const std::vector<ShortlistEntry> want{
      {Gbk("京Z9"), {}}, {Gbk("京A1"), Gbk("一")}, {Gbk("京M5"), {}}};
  EXPECT_EQ(restored.Entries(), want);
}

}  // namespace
}  // namespace cheyu
