#include "harvest/page_access.h"

#include <gtest/gtest.h>

#include "text/encoding.h"

namespace cheyu {
namespace {

// Every element of the fixture carries a "uid" so a case can name the element it expects.
DomElement El(std::string tag, std::map<std::string, std::string> props) {
  DomElement e;
  e.tag = std::move(tag);
  e.properties = std::move(props);
  return e;
}

DomElement Select(std::string uid, std::string id, std::vector<DomOption> options, int selected) {
  DomElement e =
      El("SELECT", {{"uid", uid}, {"id", id}, {"selectedindex", std::to_string(selected)}});
  e.isSelect = true;
  e.options = std::move(options);
  e.selectedIndex = selected;
  return e;
}

DomDocument Doc(std::string url, std::vector<DomElement> elements, std::vector<DomFrame> frames,
                int frameCount = -1) {
  DomDocument d;
  d.url = std::move(url);
  d.elements = std::move(elements);
  d.frameCount = frameCount < 0 ? static_cast<int>(frames.size()) : frameCount;
  d.frames = std::move(frames);
  return d;
}

DomFrame Frame(int index, bool direct, DomDocument d) {
  return DomFrame{index, direct, std::move(d)};
}

// The publication page as the site shows it, with a frame from another site (f0, which holds
// a same-site frame of its own) and a same-site frame (f1).
DomSnapshot Page() {
  DomSnapshot s;
  s.top = Doc(
      "top",
      {
          El("HTML", {{"uid", "html"}}),
          El("INPUT", {{"uid", "start"}, {"id", "StartTime"}, {"value", "2024-01-01"}}),
          El("INPUT", {{"uid", "glbm-input"}, {"id", "glbm"}, {"value", "input-glbm"}}),
          Select("glbm-select", "glbm",
                 {{"请选择", ""}, {"南京车管所", "320100"}, {"苏州", "320500"}}, 1),
          Select("nochoice", "nochoice", {{"a", "1"}}, -1),
          El("INPUT", {{"uid", "hpzl"}, {"id", "hpzl"}, {"value", "02"}}),
          El("A",
             {{"uid", "link"}, {"classname", "nav item"}, {"href", "http://site/Views/A.html"}}),
          El("DIV", {{"uid", "div-item"}, {"classname", "item"}}),
          El("DIV", {{"uid", "div-big"}, {"classname", "Item big"}}),
          El("SPAN", {{"uid", "span1"}, {"classname", "item[2]"}}),
          El("SPAN", {{"uid", "span2"}, {"classname", "item[2] b"}}),
          El("IMG", {{"uid", "logo"}, {"src", "http://site/logo.PNG"}}),
          El("INPUT", {{"uid", "dup0"}, {"name", "dup"}, {"value", "d0"}}),
          El("INPUT", {{"uid", "dup1"}, {"name", "dup"}, {"value", "d1"}}),
          El("BUTTON", {{"uid", "go"}, {"data-role", "go"}, {"innertext", "登录"}}),
      },
      {
          Frame(0, false,
                Doc("f0", {El("INPUT", {{"uid", "q"}, {"name", "q"}, {"value", "帧0"}})},
                    {Frame(0, true, Doc("deep", {El("DIV", {{"uid", "deep"}})}, {}))})),
          Frame(1, true,
                Doc("f1",
                    {El("DIV", {{"uid", "inner"}, {"classname", "item"}}),
                     El("INPUT", {{"uid", "end"}, {"id", "endTime"}, {"value", "2024-12-31"}})},
                    {})),
      });
  return s;
}

class PageAccessTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(access.Attach(source)); }
  std::string Uid(ElementRef e) { return e ? access.ReadProperty(e, "uid") : "(none)"; }

  FixedDocument source{Page()};
  PageAccess access;
};

TEST_F(PageAccessTest, FindElementRules) {
  struct Case {
    const char* selector;
    const char* tag;
    int index;
    const char* uid;
  } cases[] = {
      {"id=StartTime", "", 0, "start"},         // direct lookup
      {"id=startTime", "", 0, "start"},         // case differs: found by the property scan
      {"ID=startTime", "", 0, "start"},         // the key is compared in lower case
      {"id=glbm", "select", 0, "glbm-select"},  // the tag narrows the lookup
      {"id=glbm", "", 0, "glbm-input"},         // two share the id: the index-th
      {"id=glbm", "*", 1, "glbm-select"},
      {"id=hpzl", "select", 0, "(none)"},  // an input with that id is never a select
      {"id=endTime", "", 0, "end"},        // in a frame document
      {"name=q", "", 0, "q"},              // in the frame from another site
      {"name=dup", "input", 1, "dup1"},
      {"name=dup[1]", "input", 0, "dup1"},
      {"id=nothing", "", 0, "(none)"},
      {"class=item", "div", 0, "div-item"},  // "class" is "classname", contains-match
      {"classname=ITEM BIG", "div", 0, "div-big"},
      {"class=item[2]", "div", 0, "inner"},   // "[2]" with index 0: the third match
      {"class=item[2]", "span", 1, "span2"},  // non-zero index: the brackets are text
      {"href=views/a", "", 0, "link"},
      {"src=logo.png", "img", 0, "logo"},
      {"value=input-GLBM", "input", 0, "glbm-input"},  // other keys: equal, ignoring case
      {"value=input", "input", 0, "(none)"},
      {"?value=input", "input", 0, "glbm-input"},  // "?" asks for contains
      {"data-role=GO", "", 0, "go"},
      {"?innertext=登", "", 0, "go"},
      {"3", "input", 0, "dup0"},  // a number picks among the tag's elements
      {"input", "", 2, "hpzl"},   // any other text is the tag
      {"select[1]", "", 0, "nochoice"},
      {"0", "", 0, "(none)"},  // "0" is a tag no element has
      {"div", "", 4, "deep"},  // a directly reached frame counts twice
      {"div", "", 5, "inner"},
      {"div", "", 6, "(none)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Uid(access.FindElement(Gbk(c.selector), c.tag, c.index)), c.uid)
        << c.selector << " tag=" << c.tag << " index=" << c.index;
  }
}

TEST_F(PageAccessTest, SelectValues) {
  struct Case {
    const char* id;
    const char* value;
  } cases[] = {
      {"glbm", "320100"},  // the chosen option's value, not the input of the same id
      {"nochoice", ""},    // no option chosen
      {"hpzl", ""},        // only an input has that id
      {"missing", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(access.ReadSelectValue(c.id), c.value) << c.id;

  ElementRef glbm = access.FindSelect("id=glbm");
  ASSERT_NE(glbm, nullptr);
  EXPECT_EQ(access.GetSelectedIndex(glbm), 1);
  EXPECT_EQ(access.GetSelectedIndex(access.FindSelect("id=nochoice")), -1);
  EXPECT_EQ(access.GetSelectedIndex(access.FindElement("id=hpzl")), 0);
  EXPECT_EQ(access.GetSelectedIndex(nullptr), 0);

  EXPECT_EQ(access.FindOptionByText(glbm, Gbk("苏州")), 2);
  EXPECT_EQ(access.FindOptionByText(glbm, Gbk("无锡")), 0);  // unknown text: the first option
  struct Option {
    const char* which;
    const char* value;
  } options[] = {
      {"2", "320100"},
      {"3", "320500"},
      {"4", ""},
      {"0", ""},
      {"-1", ""},
      {"南京车管所", "320100"},  // not a number: an option's text
      {"03", ""},                // not plain decimal: a text no option has -> option 0
      // The extremes of the number read: no option, and no overflow on the way.
      {"-9223372036854775808", ""},
      {"9223372036854775807", ""},
  };
  for (const auto& o : options) {
    EXPECT_EQ(access.GetOptionValue(glbm, Gbk(o.which)), o.value) << o.which;
  }
  EXPECT_EQ(access.GetOptionValue(nullptr, "1"), "");
}

TEST_F(PageAccessTest, DocumentsInFrameOrder) {
  std::vector<std::string> urls;
  for (const DomDocument* d : access.Documents()) urls.push_back(d->url);
  // The main document first; each frame after its own frames.
  EXPECT_EQ(urls, (std::vector<std::string>{"top", "deep", "f0", "f1"}));
}

TEST_F(PageAccessTest, ReadsPropertiesAsGbk) {
  ElementRef q = access.FindElement("name=q");
  EXPECT_EQ(access.ReadProperty(q, "VALUE"), Gbk("帧0"));
  EXPECT_EQ(access.GetElementValue("name=q"), Gbk("帧0"));
  EXPECT_EQ(access.ReadProperty(q, "missing"), "");
  EXPECT_EQ(access.ReadProperty(nullptr, "value"), "");
  EXPECT_EQ(access.GetElementValue("id=endTime"), "2024-12-31");
  EXPECT_EQ(access.GetElementValue("id=nothing"), "");
}

// Fails until told otherwise, then gives the page; counts how often it was asked.
class FlakySource : public DocumentPort {
 public:
  std::optional<DomSnapshot> TakeSnapshot() override {
    ++calls;
    if (!ready) return std::nullopt;
    return snapshot;
  }
  bool ready = false;
  int calls = 0;
  DomSnapshot snapshot = Page();
};

TEST(PageAccessAttach, FailsWithoutDocumentAndAttachesAgainOnNextSearch) {
  FlakySource source;
  PageAccess access;
  EXPECT_FALSE(access.Attach(source));
  EXPECT_EQ(access.ReadSelectValue("glbm"), "");
  source.ready = true;
  EXPECT_EQ(access.ReadSelectValue("glbm"), "320100");
  int calls = source.calls;
  EXPECT_EQ(access.GetElementValue("id=endTime"), "2024-12-31");
  EXPECT_EQ(source.calls, calls);  // attached: no new snapshot
}

TEST(PageAccessAttach, AttachingAgainDropsTheCaches) {
  FixedDocument first{Page()};
  DomSnapshot other;
  other.top = Doc("other", {El("DIV", {{"uid", "only"}})}, {});
  FixedDocument second{other};
  PageAccess access;
  ASSERT_TRUE(access.Attach(first));
  EXPECT_EQ(access.ElementsByTag("div").size(), 6u);
  EXPECT_NE(access.FindElement("id=glbm", "select"), nullptr);
  ASSERT_TRUE(access.Attach(second));
  EXPECT_EQ(access.ElementsByTag("div").size(), 1u);
  EXPECT_EQ(access.FindElement("id=glbm", "select"), nullptr);
}

TEST(DomSnapshotParse, ReadsTheScriptsJson) {
  const char* json = R"({
    "url": "http://127.0.0.1/views/vehxhhdpub.html", "frameCount": 2,
    "elements": [
      {"tag": "SELECT", "props": {"id": "glbm", "selectedIndex": 1, "disabled": false},
       "selectedIndex": 1, "options": [{"text": "请选择", "value": ""}, {"text": "南京", "value": "320100"}]},
      {"tag": "INPUT", "props": {"ID": "startTime", "value": "2024-01-01"}}
    ],
    "frames": [
      {"index": 1, "direct": false, "document": {"url": "b", "frameCount": 0, "elements": []}},
      {"index": 0, "direct": true, "document": {"url": "a", "frameCount": 0, "elements": []}}
    ]})";
  auto s = ParseDomSnapshot(json);
  ASSERT_TRUE(s);
  const DomDocument& top = s->top;
  ASSERT_EQ(top.elements.size(), 2u);
  const DomElement& select = top.elements[0];
  EXPECT_TRUE(select.isSelect);
  EXPECT_EQ(select.selectedIndex, 1);
  ASSERT_EQ(select.options.size(), 2u);
  EXPECT_EQ(select.options[1].value, "320100");
  EXPECT_EQ(select.properties.at("selectedindex"), "1");  // names in lower case, numbers as text
  EXPECT_EQ(select.properties.at("disabled"), "false");
  EXPECT_FALSE(top.elements[1].isSelect);
  EXPECT_EQ(top.elements[1].properties.at("id"), "startTime");
  ASSERT_EQ(top.frames.size(), 2u);
  EXPECT_EQ(top.frames[0].document.url, "a");  // in frames-collection order
  EXPECT_TRUE(top.frames[0].direct);
  EXPECT_TRUE(IsComplete(top));

  PageAccess access;
  FixedDocument source{s};
  ASSERT_TRUE(access.Attach(source));
  EXPECT_EQ(access.ReadSelectValue("glbm"), "320100");
}

TEST(DomSnapshotParse, TellsAMissingFrameAndRefusesOtherText) {
  auto s = ParseDomSnapshot(
      R"({"url": "t", "frameCount": 2, "elements": [], "frames": [{"index": 0, "document": {}}]})");
  ASSERT_TRUE(s);
  EXPECT_FALSE(IsComplete(s->top));
  for (const char* bad : {"", "null", "[1,2]", "\"text\"", "{\"url\": "}) {
    EXPECT_FALSE(ParseDomSnapshot(bad)) << bad;
  }
}

}  // namespace
}  // namespace cheyu
