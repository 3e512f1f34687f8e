// The information fetch at start against the stand-in information service.
#include "app/startup/info_fetch.h"

#include <gtest/gtest.h>

#include "app/fixed_clock.h"
#include "net/http_request.h"
#include "support/standin_process.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

using test::FixedClock;
using test::FixedLocale;
using test::kMarch7;

// Keeps the last entries and notice it was given. The call count tells an empty list that was set
// from one that was never set.
class RecordingShell : public ShellPort {
 public:
  void SetRegionEntries(const std::vector<Text>&) override {}
  void SetQueryLineEntries(const std::vector<Text>& e) override {
    entries = e;
    ++lineCalls;
  }
  void SetNoticeText(const Text& t) override { notice = t; }
  std::vector<Text> entries;
  int lineCalls = 0;
  Text notice;
};

const Text kHyphens(41, '-');
const Text kDisclaimer = Gbk("----实际以官方查询为准，数据仅供参考-----");

struct Fetched {
  Text log;
  RecordingShell shell;
};

// Runs one fetch on a fresh state and reads the log as soon as InfoFetch returns, so the fetch
// must have written all its lines by then. The notice text travels through the release info, apart
// from the notice the service answers with.
Fetched Fetch(const std::string& base, const Text& noticeText = {}) {
  FixedClock clock(kMarch7);
  FixedLocale locale(true);
  Settings settings;
  settings.infoServiceBase = base;
  AppState state(settings, clock, locale);
  ReleaseInfo release;
  release.noticeText = noticeText;
  state.SetRelease(release);
  Fetched f;
  InfoFetch(state, f.shell);
  f.log = state.log().Contents();
  return f;
}

// The count is the run of digits at the start of the answer, so "12ab" gives 12 and "x" gives 0. A
// whole UTF-8 mark before the digit is skipped, but two of its three bytes are not, and that
// answer counts as 0. The literals are split before the 4 because a hex escape would otherwise
// take it as a further digit.
TEST(InfoFetch, LineCountFillsTheSelector) {
  struct Case {
    std::string answer;
    int entries;
  } cases[] = {{"3", 3},
               {"12ab", 12},
               {"x", 0},
               {"0", 0},
               {"", 0},
               {"2\r\n", 2},
               {"\xEF\xBB\xBF"
                "4",
                4},
               {"\xEF\xBB"
                "4",
                0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    test::StandinProcess info({"--role", "info", "--info-lines", c.answer});
    Fetched f = Fetch(info.base());
    // The selector is set exactly once even when there are no lines to offer.
    ASSERT_EQ(f.shell.lineCalls, 1);
    // This must stop the test on a mismatch, because the loop below indexes the entries up to the
    // expected count.
    ASSERT_EQ(f.shell.entries.size(), static_cast<std::size_t>(c.entries));
    for (int n = 1; n <= c.entries; ++n) {
      EXPECT_EQ(f.shell.entries[n - 1], Gbk("   线路[ " + std::to_string(n) + " ]"));
    }
  }
}

// Two notices are in play: the service's answer goes into the log between the hyphens and the
// disclaimer, while the release's text goes to the shell.
TEST(InfoFetch, NoticeAnswerGoesToTheLogAsItCame) {
  test::StandinProcess info({"--role", "info", "--info-notice", "第一行\r\n第二行"});
  Fetched f = Fetch(info.base(), Gbk("新版本公告"));
  // GBK as the service sent it, each line without a time stamp.
  EXPECT_EQ(f.log, kHyphens + "\r\n" + Gbk("第一行\r\n第二行") + "\r\n" + kDisclaimer + "\r\n");
  EXPECT_EQ(f.shell.notice, Gbk("新版本公告"));
}

// An empty line stands where the notice would be, and the selector is still set, to an empty list.
TEST(InfoFetch, UnreachableServiceLogsTheThreeLines) {
  test::StandinProcess info({"--role", "info"});
  const std::string base = info.base();
  HttpRequest(base + "/GetLine.php");  // it serves, so the stop below ends it
  info.Stop();                         // nothing listens on that port any more
  Fetched f = Fetch(base);
  EXPECT_EQ(f.log, kHyphens + "\r\n\r\n" + kDisclaimer + "\r\n");
  EXPECT_TRUE(f.shell.entries.empty());
  EXPECT_EQ(f.shell.lineCalls, 1);
  EXPECT_EQ(f.shell.notice, "");
}

// With no address the same three lines appear, followed by a fourth that names the missing
// setting.
TEST(InfoFetch, UnsetServiceIsSaidPlainly) {
  Fetched f = Fetch("");
  EXPECT_EQ(f.log, kHyphens + "\r\n\r\n" + kDisclaimer + "\r\n" +
                       Gbk("信息服务地址未设置（CHEYU_INFO_BASE），未取得公告和查询线路") + "\r\n");
  EXPECT_TRUE(f.shell.entries.empty());
}

// A space or a minus sign in front means there is no leading number, hence 0. The last value does
// not fit in 64 bits and must end at the cap instead of wrapping round.
TEST(ParseLineCount, TakesTheLeadingNumberAndCapsIt) {
  EXPECT_EQ(ParseLineCount("007x"), 7);
  EXPECT_EQ(ParseLineCount(" 3"), 0);
  EXPECT_EQ(ParseLineCount("-3"), 0);
  EXPECT_EQ(ParseLineCount("99999999999999999999999"), kMaxQueryLines);
}

}  // namespace
}  // namespace cheyu
