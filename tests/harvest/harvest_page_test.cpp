// A harvest page is read as its plain steps read it: the answer turned into GBK, parsed, the
// document replaced by the one at "data" (and "list"), then "totalCount", the count of "content"
// and each entry's fields by path. The reader parses the UTF-8 page once and walks it in place;
// on every odd page below it must give the same texts, byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "harvest/harvest_paging.h"
#include "harvest/overdue_harvest.h"
#include "harvest/segment_harvest.h"
#include "harvest/site_interface.h"
#include "net/json_document.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

struct Reading {
  Text totalCount;
  int entries = 0;
  std::vector<std::vector<Text>> fields;  // subhd, tfrq, hphm of every entry
  bool operator==(const Reading&) const = default;
};

std::vector<std::vector<Text>> Fields(const JsonDocument& content, int n, bool byPath) {
  std::vector<std::vector<Text>> out;
  for (int i = 0; i < n; ++i) {
    std::vector<Text> entry;
    for (const char* name : {site::kSegmentField, site::kReleaseTimeField, site::kPlateField}) {
      entry.push_back(byPath ? content.GetText("[" + std::to_string(i) + "]." + name)
                             : content.ElementMemberText(static_cast<std::size_t>(i), name));
    }
    out.push_back(entry);
  }
  return out;
}

// Those steps, through the document's GBK operations alone.
std::optional<Reading> ReadByPaths(const Bytes& answer, const std::vector<Text>& path) {
  JsonDocument doc;
  if (!doc.Parse(Utf8ToGbk(answer))) return std::nullopt;
  for (const Text& step : path) {
    if (doc.TypeOf(step) != kJsonObject) return std::nullopt;
    doc = doc.GetDocument(step);
  }
  if (doc.TypeOf({}) != kJsonObject) return std::nullopt;
  const JsonType type = doc.TypeOf(site::kContentField);
  if (type != kJsonNothing && type != kJsonArray) return std::nullopt;
  Reading r{doc.GetText(site::kTotalCountField), doc.MemberCount(site::kContentField), {}};
  r.fields = Fields(doc.GetDocument(site::kContentField), r.entries, true);
  return r;
}

std::optional<Reading> ReadAsTheHarvest(const Bytes& answer, const std::vector<Text>& path) {
  auto page = ReadHarvestPage(answer, path);
  if (!page) return std::nullopt;
  Reading r{page->totalCount, page->entries, Fields(page->content, page->entries, false)};
  // The harvests' own readers take the same texts.
  auto segments = SegmentRowsOfPage(page->content, page->entries);
  auto numbers = OverdueNumbersOfPage(page->content, page->entries);
  for (int i = 0; i < page->entries; ++i) {
    EXPECT_EQ(segments[i].segment, r.fields[i][0]);
    EXPECT_EQ(segments[i].releaseTime, r.fields[i][1]);
    EXPECT_EQ(numbers[i], r.fields[i][2]);
  }
  return r;
}

std::string Entries(const std::string& content) {
  return R"({"code":200,"message":"成功","data":{"totalCount":7,"content":[)" + content + "]}}";
}

TEST(HarvestPage, ReadsAsTheGbkStepsDo) {
  const std::string e =
      R"({"subhd":"A1B300 ~ A1B399","tfrq":"2024-03-07 09:00:00","hphm":"京A1B308"})";
  struct Case {
    const char* what;
    std::string page;
  } cases[] = {
      {"a plain page", Entries(e + "," + e)},
      {"Chinese and escapes", Entries(R"({"subhd":"\u4eac\"\\/","tfrq":"苏E","hphm":"粤B·12"})")},
      {"characters GBK lacks", Entries(R"({"subhd":"a😀b","tfrq":"가","hphm":"\ud83d\ude00"})")},
      {"names GBK makes one", Entries(R"({"hphm":"first","hphm😀":"x","hphm😁":"y"})")},
      {"a name that is ? in GBK", Entries(R"({"?":"q","subhd":"s"})")},
      {"a malformed byte in a value", Entries("{\"subhd\":\"a\xFF"
                                              "b\",\"tfrq\":\"t\"}")},
      {"an overlong form", Entries("{\"subhd\":\"\xC0\xAF\",\"tfrq\":\"t\"}")},
      {"an encoded surrogate", Entries("{\"subhd\":\"\xED\xA0\x80\",\"tfrq\":\"t\"}")},
      {"a cut character", Entries("{\"subhd\":\"\xE4\xBA\",\"tfrq\":\"t\"}")},
      {"a NUL escape in a value", Entries(R"({"subhd":"ab\u0000cd","tfrq":"t"})")},
      {"a NUL after the page", Entries(e) + std::string("\0junk", 5)},
      {"a NUL inside the page", std::string("{\"data\":\0{}}", 12)},
      {"repeated names", Entries(R"({"subhd":"a","subhd":"b","tfrq":1,"tfrq":"c"})")},
      {"repeated content",
       R"({"data":{"content":[{"subhd":"old"}],"totalCount":"12","content":[{"subhd":"new"}]}})"},
      {"values that are not texts",
       Entries(R"({"subhd":12,"tfrq":1.0,"hphm":1e3},{"subhd":null,"tfrq":true},[],"x",{})")},
      {"members before content", R"({"data":{"a":1,"b":[1,2],"content":[)" + e + "]}}"},
      {"a segment page", R"({"data":{"list":{"totalCount":2,"content":[)" + e + "," + e + "]}}}"},
      {"no content", R"({"data":{"totalCount":3}})"},
      {"content that is no array", R"({"data":{"content":{"subhd":"x"}}})"},
      {"data that is no object", R"({"data":[{"content":[]}]})"},
      {"an HTML page", "<html><body>请登录</body></html>"},
      {"an empty answer", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::vector<Text>& path : {std::vector<Text>{site::kDataField},
                                          std::vector<Text>{site::kDataField, site::kListField}}) {
      auto expected = ReadByPaths(c.page, path);
      auto read = ReadAsTheHarvest(c.page, path);
      ASSERT_EQ(read.has_value(), expected.has_value());
      if (expected) {
        EXPECT_EQ(*read, *expected);
      }
    }
  }
}

// A page that starts with a UTF-8 byte-order mark reads as the page without it; a mark anywhere
// else is no mark, and the text still ends at its first NUL.
TEST(HarvestPage, ALeadingByteOrderMarkIsDropped) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string page = Entries(R"({"subhd":"A1B300 ~ A1B399","tfrq":"t","hphm":"京A1"})");
  const std::vector<Text> path = {site::kDataField};
  const auto plain = ReadByPaths(page, path);
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->entries, 1);
  auto marked = ReadAsTheHarvest(mark + page, path);
  ASSERT_TRUE(marked);
  EXPECT_EQ(*marked, *plain);
  EXPECT_FALSE(ReadAsTheHarvest(mark + mark + page, path));
  EXPECT_FALSE(ReadAsTheHarvest(" " + mark + page, path));
  EXPECT_FALSE(ReadAsTheHarvest(mark + std::string("\0", 1) + page, path));
}

}  // namespace
}  // namespace cheyu
