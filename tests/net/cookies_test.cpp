#include "net/cookies.h"

#include <gtest/gtest.h>

#include <vector>

#include "net/cookie_port.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

struct MergeCase {
  std::string oldText;
  std::string newText;
  std::string merged;
};

TEST(MergeCookies, NewEntriesWinOldOnesFollowDeletedOnesGo) {
  const std::string fullWidthSpace = "\xA1\xA1";
  const MergeCase cases[] = {
      {"a=1; b=2", "b=3; c=4", "b=3; c=4; a=1"},
      {"a=1; b=2", "b=deleted", "a=1"},
      {"a=1", "", "a=1"},
      {"", "x=1; x=1", "x=1"},
      {"A=1", "a=2", "a=2; A=1"},
      {"q=a b", "", "q=ab"},
      {"q=a" + fullWidthSpace + "b", " r = 1 ", "r=1; q=ab"},
      {"k=deletedX", "", "k=deletedX"},
      {"k=1", "k=deleted", ""},            // the new entry wins the name, then goes
      {"", "x=1; x=2", "x=1; x=2"},        // different values from the new side both stay
      {"n=1; n=2", "m=0", "m=0; n=1"},     // the second old n finds the first already there
      {"a=1;b=2;", "", "a=1; b=2"},        // no empty entry after a closing separator
      {"flag; a=1", "flag", "flag; a=1"},  // an entry without "=" is all name
      {"", "", ""},
      // A space after a stray high byte (UTF-8 from a site, broken GBK) is no trail byte.
      {"v=\xE4\xB8\xAD x", "q=\x81 1",
       "q=\x81"
       "1; v=\xE4\xB8\xAD"
       "x"},
  };
  for (const auto& c : cases) {
    CookieText oldText = c.oldText;
    CookieText newText = c.newText;
    EXPECT_EQ(MergeCookies(oldText, newText), c.merged) << c.oldText << " | " << c.newText;
    EXPECT_EQ(oldText, c.merged);
    EXPECT_EQ(newText.find(' '), std::string::npos);  // spaces removed in place on both sides
  }
}

TEST(MergeCookies, FullWidthSpaceOnlyAsAWholeCharacter) {
  // B0 A1 is one character and A1 A2 another: the A1 A1 across them is no full-width space.
  CookieText oldText = "v=\xB0\xA1\xA1\xA2";
  CookieText none;
  EXPECT_EQ(MergeCookies(oldText, none), "v=\xB0\xA1\xA1\xA2");
}

struct ValueCase {
  std::string text;
  std::string name;
  bool valueOnly;
  std::string result;
};

TEST(CookieValue, FindsTheFirstEntryByNameIgnoringCase) {
  const ValueCase cases[] = {
      {"a=1; sid=abc; b=2", "sid", false, "sid=abc"},
      {"a=1; sid=abc; b=2", "SID", true, "abc"},
      {"  a=1; B=2  ", "b", false, "b=2"},  // the given name is used in the answer
      {"a=1; a=2", "a", true, "1"},
      {"a=x=y", "a", true, "y"},       // after the last "="
      {"t=12:30=z", "t", true, "12"},  // with ":": from the first "=" to the next ":"
      {"a=; b=2", "a", false, ""},     // empty value
      {"a=1", "zz", false, ""},
      {"", "a", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CookieValue(c.text, c.name, c.valueOnly), c.result) << c.text << " / " << c.name;
  }
}

// A browser store double: fixed answers, and the URLs it was asked for.
class FixedCookieSource : public CookiePort {
 public:
  FixedCookieSource(Text script, Text all) : script_(std::move(script)), all_(std::move(all)) {}
  Text ScriptCookies(const Text& url) override {
    asked.push_back(url);
    return script_;
  }
  Text AllCookies(const Text& url) override {
    asked.push_back(url);
    return all_;
  }
  std::vector<Text> asked;

 private:
  Text script_;
  Text all_;
};

struct ReadCase {
  std::string url;
  std::string path;
  std::string askedUrl;
};

TEST(ReadBrowserCookies, AsksTheStoreForTheNormalisedUrl) {
  const ReadCase cases[] = {
      {"http://a.gov.cn/", "abc", "http://a.gov.cn/abc/"},
      {"a.gov.cn", "", "http://a.gov.cn"},
      {"https://a.gov.cn", "/x/", "https://a.gov.cn/x/"},
      {"https://a.gov.cn//", "x/", "https://a.gov.cn//x/"},  // only one "/" is dropped
  };
  for (const auto& c : cases) {
    FixedCookieSource store("", "");
    ReadBrowserCookies(store, c.url, c.path);
    EXPECT_EQ(store.asked, (std::vector<Text>{c.askedUrl, c.askedUrl})) << c.url;
  }
}

TEST(ReadBrowserCookies, MergesScriptAndHttpOnlyAnswers) {
  FixedCookieSource both("tmri=1; JSESSIONID=old", "JSESSIONID=new; tmri=1; HttpOnlyOne=z");
  EXPECT_EQ(ReadBrowserCookies(both, "https://s.gov.cn"), "JSESSIONID=new; tmri=1; HttpOnlyOne=z");

  FixedCookieSource onlyHttpOnly("", "sid=abc");
  EXPECT_EQ(ReadBrowserCookies(onlyHttpOnly, "https://s.gov.cn"), "sid=abc");

  FixedCookieSource named("a=1", "sid=abc; a=1");
  EXPECT_EQ(ReadBrowserCookies(named, "https://s.gov.cn", "", "SID"), "SID=abc");
}

TEST(ReadBrowserCookies, NoLengthLimitOnTheStoresAnswer) {
  Text big;
  for (int i = 0; i < 400; ++i)
    big += (i ? "; c" : "c") + std::to_string(i) + "=value" + std::to_string(i);
  ASSERT_GT(big.size(), 3000u);
  FixedCookieSource store("", big);
  EXPECT_EQ(ReadBrowserCookies(store, "http://a.cn"), big);
}

}  // namespace
}  // namespace cheyu
