#include "candidates/share_sheet.h"

#include <gtest/gtest.h>

#include <string>

#include "text/encoding.h"

namespace cheyu {
namespace {

// The list as a query run leaves it: each row with its plate and result.
struct ListRow {
  const char* plate;
  RowStatus status;
  std::optional<Colour> plateColour;
  const char* note = "2026-03-07";
};

void Fill(QueryList& list, std::initializer_list<ListRow> rows) {
  for (const ListRow& r : rows) {
    const Text plate = Gbk(r.plate);
    const std::size_t at = list.Append({&plate, 1}, Gbk(r.note), RowNumbering::OneBased);
    list.SetStatus(at, r.status);
    if (r.plateColour) list.SetCellColour(at, kPlateColumn, kColourBlack, *r.plateColour);
  }
}

TEST(ShareSheet, EachStarredPlateTakesTheResultOfItsRow) {
  QueryList list;
  Fill(list, {
                 {"浙A88888", RowStatus::Available, kColourAvailable},
                 {"浙A66666", RowStatus::Occupied, kColourOccupied},
                 {"浙A12345", RowStatus::None, kColourOverdue},
                 {"浙A11111", RowStatus::None, kColourQuerying},
                 {"浙A22222", RowStatus::None, std::nullopt},
                 // Twice: the row with an answer counts, wherever it stands.
                 {"浙AD12345", RowStatus::None, std::nullopt},
                 {"浙AD12345", RowStatus::Available, kColourAvailable},
             });
  Shortlist shortlist;
  for (const char* plate :
       {"浙A66666", "浙A88888", "浙A12345", "浙A11111", "浙A22222", "浙AD12345", "浙A99999"}) {
    shortlist.Star(Gbk(plate));
  }
  shortlist.SetNote("浙A88888"_gbk, "老婆生日"_gbk);

  const std::vector<StarredPlate> got = StarredResults(shortlist, list);
  const std::vector<StarredPlate> expected = {
      {"浙A66666"_gbk, "", ResultKind::Occupied},
      {"浙A88888"_gbk, "老婆生日"_gbk, ResultKind::Available},
      {"浙A12345"_gbk, "", ResultKind::Overdue},
      {"浙A11111"_gbk, "", ResultKind::NoResult},
      {"浙A22222"_gbk, "", ResultKind::NotQueried},
      {"浙AD12345"_gbk, "", ResultKind::Available},
      {"浙A99999"_gbk, "", std::nullopt},  // starred, its rows deleted since
  };
  EXPECT_EQ(got, expected);
  // What each says on the sheet, and in which colour class.
  std::vector<std::string> texts;
  for (const StarredPlate& p : got) texts.push_back(GbkToUtf8(StatusText(p.result)));
  EXPECT_EQ(texts, (std::vector<std::string>{"占用", "可用", "逾期", "未得结果", "未查询", "可用",
                                             "不在列表中"}));
  EXPECT_EQ(StatusColour(ResultKind::Available) & 0x00FF00, 0x009C00u);  // green above the rest
  EXPECT_NE(StatusColour(ResultKind::Available), StatusColour(ResultKind::Occupied));
  EXPECT_EQ(StatusColour(ResultKind::NotQueried), StatusColour(std::nullopt));
}

std::vector<std::string> Texts(const ShareSheet& sheet) {
  std::vector<std::string> out;
  for (const SheetText& t : sheet.texts) out.push_back(GbkToUtf8(t.text));
  return out;
}

TEST(ShareSheet, TitleRegionDateThenAPlateAStatusAndANotePerRow) {
  const std::vector<StarredPlate> plates = {
      {"浙A88888"_gbk, "老婆生日"_gbk, ResultKind::Available},
      {"浙AD12345"_gbk, "", ResultKind::Occupied},
  };
  const ShareSheet sheet = LayOutShareSheet(plates, "浙江杭州-浙A"_gbk, {2026, 3, 7});
  EXPECT_EQ(Texts(sheet), (std::vector<std::string>{"收藏号牌（2个）", "浙江杭州-浙A　2026年3月7日",
                                                    "可用", "备注：老婆生日", "占用"}));
  ASSERT_EQ(sheet.plates.size(), 2u);
  EXPECT_EQ(sheet.plates[0].plate, "浙A88888"_gbk);
  // Each plate in its own proportions, one under the other, all inside the sheet.
  EXPECT_DOUBLE_EQ(sheet.plates[0].box.width / sheet.plates[0].box.height, 440.0 / 140);
  EXPECT_DOUBLE_EQ(sheet.plates[1].box.width / sheet.plates[1].box.height, 480.0 / 140);
  EXPECT_GT(sheet.plates[1].box.y, sheet.plates[0].box.Bottom());
  EXPECT_LE(sheet.plates[1].box.Bottom(), sheet.height);
  for (const SheetText& t : sheet.texts) {
    EXPECT_GE(t.box.x, 0);
    EXPECT_LE(t.box.Right(), sheet.width) << GbkToUtf8(t.text);
    EXPECT_LE(t.box.Bottom(), sheet.height) << GbkToUtf8(t.text);
  }
  // A plate's status and note stand to its right, in the row of its picture.
  const SheetText& status = sheet.texts[2];
  EXPECT_GT(status.box.x, sheet.plates[1].box.Right());
  EXPECT_GE(status.box.y, sheet.plates[0].box.y - 10);
  EXPECT_LT(status.box.Bottom(), sheet.plates[0].box.Bottom());
  EXPECT_EQ(status.colour, StatusColour(ResultKind::Available));
  EXPECT_TRUE(sheet.texts[3].wrap);  // a note of 40 characters takes lines

  // Without a region only the date; an empty shortlist makes no sheet.
  EXPECT_EQ(Texts(LayOutShareSheet(plates, "", {2026, 12, 31}))[1], "2026年12月31日");
  const ShareSheet none = LayOutShareSheet({}, "浙江杭州-浙A"_gbk, {2026, 3, 7});
  EXPECT_EQ(none.width, 0);
  EXPECT_TRUE(none.texts.empty());
}

TEST(ShareSheet, ProposesAFileNameOfTheRegionAndTheDay) {
  struct Case {
    const char* region;
    SheetDate date;
    const char* name;
  } cases[] = {
      {"江苏南京-苏A", {2026, 3, 7}, "收藏号牌_江苏南京-苏A_20260307.png"},
      {"", {2026, 12, 31}, "收藏号牌_20261231.png"},
      {"  北京-京A ", {2027, 1, 2}, "收藏号牌_北京-京A_20270102.png"},
      {"a/b\\c:d*e?f\"g<h>i|j\tk", {2026, 3, 7}, "收藏号牌_abcdefghijk_20260307.png"},
      {"///", {2026, 3, 7}, "收藏号牌_20260307.png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GbkToUtf8(ShareFileName(Gbk(c.region), c.date)), c.name) << c.region;
  }
  // A two-byte character whose second byte is "\" stays whole (GBK 0x905C).
  const Text region =
      "\x90\x5c"
      "A";
  EXPECT_EQ(ShareFileName(region, {2026, 3, 7}), "收藏号牌_"_gbk + region + "_20260307.png");
}

}  // namespace
}  // namespace cheyu
