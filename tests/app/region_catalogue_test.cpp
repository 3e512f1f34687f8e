/*
 * Checks the built-in region list and the table of site addresses that belongs to it. The list is
 * Base64 text that decodes to GBK lines, one region a line. The addresses come from a built-in
 * text or from a setting, and a region's index selects its site, so both built-in tables must have
 * 53 entries in matching order.
 */
#include "app/regions/region_catalogue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "text/encoding.h"

namespace cheyu {
namespace {

// The 856 characters form 214 groups of four, and 214 times 3 is 642 bytes, so the data has no
// padding.
TEST(RegionCatalogue, DecodesToTheRegionRows) {
  EXPECT_EQ(std::strlen(RegionListData), 856u);
  Bytes raw = Base64Decode(RegionListData);
  EXPECT_EQ(raw.size(), 642u);
  EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
  auto rows = RegionCatalogue();
  ASSERT_EQ(rows.size(), 53u);  // no empty 54th from the final CR LF
  struct Row {
    size_t index;
    const char* utf8;
  } expected[] = {{0, "北京-京A"},      {8, "上海-沪A"},      {9, "江苏南京-苏A"},
                  {25, "浙江嘉兴-浙F"}, {26, "浙江湖州-浙E"}, {41, "广西壮族自治区-桂O"},
                  {43, "重庆-渝A"},     {52, "新疆-新O"}};
  for (auto e : expected) EXPECT_EQ(rows[e.index], Gbk(e.utf8)) << e.index;
  for (const auto& r : rows) EXPECT_FALSE(r.empty());
}

// Spaces, line breaks and the GBK full-width space (A1 A1) are skipped wherever they stand. In
// "TWF" the missing fourth character counts as 0: F is 5, and the low byte of 5 * 64 is 64, which
// is "@".
TEST(Base64Decode, Table) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TW Fu", "Man"},
      {"T\r\nW\r\nF u", "Man"},
      {"TW\xA1\xA1"
       "Fu",
       "Man"},
      {"", ""},
      {"TWF", "Ma@"},  // short last group without "=": past the end reads as 0
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Decode(c.in), c.out) << c.in;
}

// Breaks at every seventh character fall at each of the four positions within a Base64 group in
// turn, so a decoder that skips them only between groups fails here.
TEST(Base64Decode, SpacesAndLineBreaksChangeNothing) {
  std::string spaced;
  for (const char* p = RegionListData; *p; ++p) {
    spaced += *p;
    if ((p - RegionListData) % 7 == 0) spaced += " \r\n\xA1\xA1";
  }
  EXPECT_EQ(Base64Decode(spaced), Base64Decode(RegionListData));
}

TEST(SiteTable, BuiltInAddressesBecomeHttps) {
  SiteTable sites = BuildSiteTable(BuiltInSiteAddressText());
  ASSERT_EQ(sites.size(), 53u);
  for (const auto& s : sites) {
    EXPECT_EQ(s.rfind("https://", 0), 0u) << s;
    // Would show up if "http" were replaced in an address that already had "https".
    EXPECT_EQ(s.find("httpss"), Text::npos);
    EXPECT_NE(s.back(), '/');
  }
  EXPECT_EQ(sites[0], "https://bj.122.gov.cn");
  EXPECT_EQ(sites[52], "https://xj.122.gov.cn");
  EXPECT_EQ(sites[13], "https://js.122.gov.cn");
}

// A single address serves all 53 regions, whereas several lines give just as many entries as there
// are lines. The scheme stays http, and a final slash is dropped.
TEST(SiteTable, SettingTakenAsItStands) {
  SiteTable one = SiteTableFromSetting("http://127.0.0.1:8080", 53);
  ASSERT_EQ(one.size(), 53u);
  EXPECT_EQ(one[52], "http://127.0.0.1:8080");
  SiteTable lines = SiteTableFromSetting("http://a\nhttp://b/", 53);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "http://b");
}

// The upper bound is the size of the table, not a fixed 53, so an empty table refuses index 0 as
// well.
TEST(SiteTable, RangeRule) {
  SiteTable sites(53, "https://x");
  struct Case {
    int index;
    bool ok;
  } cases[] = {{-1, false}, {0, true}, {52, true}, {53, false}};
  for (auto c : cases) EXPECT_EQ(InSiteRange(c.index, sites), c.ok) << c.index;
  EXPECT_FALSE(InSiteRange(0, SiteTable{}));  // before the region fill
}

// An empty line in the middle is kept, so later lines do not move up; only the piece after a final
// CR LF is left out.
TEST(SplitLines, FinalSeparatorGivesNoEmptyPiece) {
  EXPECT_EQ(SplitLines("a\r\nb\r\n"), (std::vector<Text>{"a", "b"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb"), (std::vector<Text>{"a", "", "b"}));
  EXPECT_TRUE(SplitLines("").empty());
}

}  // namespace
}  // namespace cheyu
