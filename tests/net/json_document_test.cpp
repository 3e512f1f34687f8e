#include "net/json_document.h"

#include <gtest/gtest.h>

#include <functional>

#include "text/encoding.h"

namespace cheyu {
namespace {

TEST(JsonDocument, ReadsTextsCountsAndTypesByPath) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(R"({"a":{"b":[{"c":"x"},{"c":"y"}],"n":12}})"));
  const std::pair<std::string, std::string> texts[] = {
      {"a.n", "12"}, {"a.b[1].c", "y"}, {"a.b[5].c", ""}, {"zz", ""}, {"a.n.q", ""},
  };
  for (const auto& [path, text] : texts) EXPECT_EQ(doc.GetText(path), text) << path;
  EXPECT_EQ(doc.GetText("a.b", true), R"([{"c":"x"},{"c":"y"}])");
  EXPECT_EQ(doc.MemberCount("a.b"), 2);
  EXPECT_EQ(doc.MemberCount("a"), 2);
  EXPECT_EQ(doc.GetDocument("a").GetText("n"), "12");
  const std::pair<std::string, JsonType> types[] = {
      {"a", kJsonObject},        {"a.b", kJsonArray},  {"a.n", kJsonNumber},
      {"a.b[0].c", kJsonString}, {"zz", kJsonNothing},
  };
  for (const auto& [path, type] : types) EXPECT_EQ(doc.TypeOf(path), type) << path;
}

TEST(JsonDocument, ParseRefusesWhatIsNoDocument) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"null", false},
      {"<!DOCTYPE html><html><body>502 Bad Gateway</body></html>", false},
      {R"({"a":1} trailing)", false},
      {"[]", true},
      {"{}", true},
      {R"("text")", true},
      {"0", true},
  };
  for (const auto& [text, ok] : cases) {
    JsonDocument doc;
    EXPECT_EQ(doc.Parse(text), ok) << text;
    if (!ok) {
      EXPECT_EQ(doc.GetText("totalCount"), "");
      EXPECT_EQ(doc.GetText(""), "");
      EXPECT_EQ(doc.MemberCount(), 0);
    }
  }
  JsonDocument array;
  ASSERT_TRUE(array.Parse("[]"));
  EXPECT_EQ(array.MemberCount(""), 0);
}

TEST(JsonDocument, HarvestPageReading) {
  JsonDocument page;
  ASSERT_TRUE(
      page.Parse(Gbk(R"({"code":200,"data":{"totalCount":0,"content":[],)"
                     R"("list":{"content":[{"hphm":"苏E12345","n":0,"f":1.5,"big":1e3}]}}})")));
  page = page.GetDocument("data");
  EXPECT_EQ(page.GetText("totalCount"), "0");  // zero is a number, not an empty text
  EXPECT_EQ(page.MemberCount("content"), 0);   // an empty list ends a run
  JsonDocument list = page.GetDocument("list");
  EXPECT_EQ(list.GetText("content[0].hphm"), Gbk("苏E12345"));
  EXPECT_EQ(list.GetText("content[0].f"), "1.5");
  EXPECT_EQ(list.GetText("content[0].big"), "1000");
  EXPECT_EQ(list.GetText("content[0].hphm", true), Gbk(R"("苏E12345")"));

  JsonDocument missing = page.GetDocument("nothing.here");
  EXPECT_EQ(missing.GetText("totalCount"), "");
  EXPECT_EQ(missing.MemberCount("content"), 0);
  EXPECT_EQ(missing.TypeOf(""), kJsonNothing);
}

// A UTF-8 page parsed as it came reads as its GBK form parsed: the same members (names GBK
// makes one are one), the same texts, the same failures.
TEST(JsonDocument, Utf8ParseReadsAsTheGbkParse) {
  const std::string texts[] = {
      R"({"a":[{"x":"京A","y":1.0},{"x":"😀"}],"b":{"c":2}})",
      R"({"k😀":1,"k😁":2,"k?":3,"a":[{"x":"\u4eac"}]})",
      "{\"a\":[{\"x\":\"\xFF\"}]}",
      std::string("{\"a\":[{\"x\":1}]}\0tail", 20),
      "\xEF\xBB\xBF{}",
      "<html></html>",
      "",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    JsonDocument utf8, gbk;
    ASSERT_EQ(utf8.ParseUtf8(text), gbk.Parse(Utf8ToGbk(text)));
    EXPECT_EQ(utf8.Stringify(), gbk.Stringify());
    EXPECT_TRUE(utf8 == gbk);
    std::vector<Text> names, gbkNames;
    EXPECT_EQ(utf8.MemberNames("", names), gbk.MemberNames("", gbkNames));
    EXPECT_EQ(names, gbkNames);
    // Stepping down in place gives what GetDocument gives; an entry's member reads as its path.
    JsonDocument stepped = utf8;
    stepped.StepDown("a");
    EXPECT_TRUE(stepped == gbk.GetDocument("a"));
    for (std::size_t i = 0; i < 3; ++i) {
      for (const char* name : {"x", "y", "z"}) {
        EXPECT_EQ(stepped.ElementMemberText(i, name),
                  gbk.GetText("a[" + std::to_string(i) + "]." + name));
      }
    }
  }
  JsonDocument one, other;
  ASSERT_TRUE(one.ParseUtf8(R"({"a":1,"b":2})"));
  ASSERT_TRUE(other.ParseUtf8(R"({"b":2,"a":1})"));
  EXPECT_FALSE(one == other);  // members in another order are another page
}

TEST(JsonDocument, PathsMayStartWithAnIndex) {
  JsonDocument doc;
  ASSERT_TRUE(doc.Parse(R"([{"x":"first","m":{"k":1,"j":2}},{"x":"second"}])"));
  EXPECT_EQ(doc.GetText("[1].x"), "second");
  EXPECT_EQ(doc.GetDocument("[0]").GetText("x"), "first");
  EXPECT_EQ(doc.MemberCount("[0].m"), 2);
  std::vector<Text> names{"stale"};
  EXPECT_EQ(doc.MemberNames("[0].m", names), 2);
  EXPECT_EQ(names, (std::vector<Text>{"k", "j"}));
  EXPECT_EQ(doc.GetText("[x]"), "");
  EXPECT_EQ(doc.GetText("[0]x"), "");  // a name after an index needs its "."
}

TEST(JsonDocument, WritingOperations) {
  JsonDocument doc;
  doc.SetText("name", Gbk("京A"));
  doc.SetNumber("n", 12);
  doc.SetNumber("f", 0.25);
  doc.SetText("obj", "", true);
  doc.SetJson("arr", "[1,2,3]");
  doc.SetText("obj.inner", R"({"q":"\"quoted\"\n"})", true);
  doc.SetText("missing.step", "ignored");
  EXPECT_EQ(
      doc.Stringify(),
      Gbk(R"({"name":"京A","n":12,"f":0.25,"obj":{"inner":{"q":"\"quoted\"\n"}},"arr":[1,2,3]})"));
  EXPECT_EQ(doc.GetNumber("f"), 0.25);
  EXPECT_EQ(doc.GetNumber("name"), 0);
  EXPECT_EQ(doc.GetJson("arr"), "[1,2,3]");
  EXPECT_EQ(doc.GetJson("nothing"), "");
  EXPECT_TRUE(doc.Exists("obj.inner.q"));
  EXPECT_FALSE(doc.Exists("obj.none"));

  doc.ArrayPush("4", "arr", true);
  doc.ArrayPush("s", "name");  // not an array: becomes one first
  doc.ArrayPush("t", "fresh");
  EXPECT_EQ(doc.GetJson("arr"), "[1,2,3,4]");
  EXPECT_EQ(doc.GetJson("name"), R"(["s"])");
  EXPECT_EQ(doc.GetJson("fresh"), R"(["t"])");
  EXPECT_EQ(doc.ArrayElementText(3, "arr"), "4");
  EXPECT_EQ(doc.ArrayElementText(9, "arr"), "");
  EXPECT_EQ(doc.ArrayElementDocument(0, "fresh").Stringify(), R"("t")");
  doc.RemoveIndexedElement("arr[0]");
  EXPECT_EQ(doc.GetJson("arr"), "[2,3,4]");

  doc.Reset(kJsonArray);
  doc.ArrayPush("a");
  doc.ArrayPush(R"({"k":1})", "", true);
  doc.SetArrayElement(0, "b");
  doc.SetArrayElement(2, "null", true);
  EXPECT_EQ(doc.Stringify(), R"(["b",{"k":1},null])");
  EXPECT_EQ(doc.ArrayElementText(1, "", true), R"({"k":1})");
  doc.RemoveArrayElement(0);
  EXPECT_EQ(doc.Stringify(), R"([{"k":1},null])");
  EXPECT_EQ(doc.MemberCount(), 2);

  doc.SetRoot("plain");
  EXPECT_EQ(doc.Stringify(), R"("plain")");
  doc.SetRoot("not json", true);  // refused: the root stays
  EXPECT_EQ(doc.Stringify(), R"("plain")");
  doc.Reset(7);
  EXPECT_EQ(doc.Stringify(), R"("plain")");
  doc.Clear();
  EXPECT_EQ(doc.Stringify(), "{}");
  EXPECT_EQ(JsonDocument().Stringify(), "{}");
}

TEST(JsonDocument, HostileNestingIsRefusedNotRecursed) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  JsonDocument doc;
  EXPECT_TRUE(doc.Parse(nested(kJsonDepthLimit)));
  EXPECT_EQ(doc.TypeOf("[0][0]"), kJsonArray);
  JsonDocument copy = doc;  // copying and writing stay within the limit
  EXPECT_EQ(copy.Stringify().size(), static_cast<size_t>(2 * kJsonDepthLimit));

  EXPECT_FALSE(doc.Parse(nested(kJsonDepthLimit + 1)));
  EXPECT_FALSE(doc.Parse(std::string(1000000, '[')));
  EXPECT_FALSE(doc.Parse(std::string(500000, '{') + "\"a\":1"));
  EXPECT_EQ(doc.TypeOf(""), kJsonNothing);
  // Brackets inside strings are text, not nesting.
  EXPECT_TRUE(doc.Parse("{\"s\":\"" + std::string(10000, '[') + "\\\"\"}"));
}

// Members stay in text order; a repeated name keeps its first place and takes its last value,
// in small objects and in large ones alike.
TEST(JsonDocument, MemberOrderAndRepeatedNames) {
  for (int members : {3, 40, 5000}) {
    std::string text = "{";
    for (int i = 0; i < members; ++i)
      text += "\"m" + std::to_string(members - i) + "\":" + std::to_string(i) + ",";
    text += "\"m1\":\"last\",\"end\":[1,{\"a\":2,\"a\":3}]}";
    JsonDocument doc;
    ASSERT_TRUE(doc.Parse(text)) << members;
    std::vector<Text> names;
    ASSERT_EQ(doc.MemberNames("", names), members + 1);
    EXPECT_EQ(names.front(), "m" + std::to_string(members));
    EXPECT_EQ(names[members - 1], "m1");
    EXPECT_EQ(names.back(), "end");
    EXPECT_EQ(doc.GetText("m1"), "last");
    EXPECT_EQ(doc.GetText("m2"), std::to_string(members - 2));
    EXPECT_EQ(doc.GetJson("end"), "[1,{\"a\":3}]");
  }
}

// The setters keep a document within the limit as Parse does: a value that would nest it
// deeper is refused (the document stays as it was), so copying and writing never recurse past
// the limit whatever the calls.
TEST(JsonDocument, SettersRefuseNestingPastTheLimit) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Each case: where, how deep a value, whether it fits.
  struct Case {
    const char* what;
    const char* start;  // the document before the call
    std::function<void(JsonDocument&, const Text&)> set;
    int level;  // containers above the value
  } cases[] = {
      {"SetJson at a", "{}", [](JsonDocument& d, const Text& v) { d.SetJson("a", v); }, 1},
      {"SetText asJson at b.a", R"({"b":{}})",
       [](JsonDocument& d, const Text& v) { d.SetText("b.a", v, true); }, 2},
      {"ArrayPush at a", R"({"a":[]})",
       [](JsonDocument& d, const Text& v) { d.ArrayPush(v, "a", true); }, 2},
      {"SetArrayElement", "[]",
       [](JsonDocument& d, const Text& v) { d.SetArrayElement(0, v, true); }, 1},
  };
  for (const auto& c : cases) {
    for (int depth : {kJsonDepthLimit - c.level, kJsonDepthLimit - c.level + 1}) {
      JsonDocument doc;
      ASSERT_TRUE(doc.Parse(c.start));
      const Text before = doc.Stringify();
      c.set(doc, nested(depth));
      const bool fits = depth + c.level <= kJsonDepthLimit;
      EXPECT_EQ(doc.Stringify() != before, fits) << c.what << " " << depth;
      JsonDocument reread;
      EXPECT_TRUE(reread.Parse(doc.Stringify())) << c.what << " " << depth;
    }
  }

  // Nested one level per call: the calls past the limit change nothing.
  JsonDocument doc;
  Text path = "a";
  for (int i = 0; i < kJsonDepthLimit + 100; ++i, path += ".a") doc.SetJson(path, "{}");
  JsonDocument copy = doc;
  EXPECT_TRUE(JsonDocument().Parse(copy.Stringify()));
  EXPECT_EQ(copy.Stringify().size(), static_cast<size_t>(kJsonDepthLimit) * 6 - 4);
}

}  // namespace
}  // namespace cheyu
