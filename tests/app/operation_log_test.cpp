/*
 * Checks the operation log: how a line is stamped, when the log empties itself and what its
 * observer hears. A written line is added to the contents and passed to the observer, and an
 * emptying is reported before the line that caused it. Replaying the observer's events must
 * therefore give the same text as Contents.
 */
#include "app/log/operation_log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/fixed_clock.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// Has no lock of its own, so it relies on the log to call it from one thread at a time.
class Recorder : public LogPort {
 public:
  void Cleared() override { events.push_back("<clear>"); }
  void Appended(const Text& line) override { events.push_back(line); }
  std::vector<Text> events;
};

// The log is built from clock and locale, so both must be declared before it.
struct LogFixture : ::testing::Test {
  test::FixedClock clock{test::kMarch7};
  test::FixedLocale locale{true};
  OperationLog log{clock, locale};
};

// Without a stamp the marker is left out too. A line break inside the text does not start a second
// stamp.
TEST_F(LogFixture, LineForms) {
  log.WriteLog("abc");
  log.WriteLog("", false);
  log.WriteLog("x\r\ny");
  EXPECT_EQ(log.Contents(), "14:05:09 >>> abc\r\n\r\n14:05:09 >>> x\r\ny\r\n");
}

TEST_F(LogFixture, TwelveHourStamp) {
  test::FixedLocale h12(false);
  OperationLog log12(clock, h12);
  log12.WriteLog("t");
  EXPECT_EQ(log12.Contents(), "02:05:09 >>> t\r\n");
}

// The time formats to an empty string here, but the line is still written.
TEST_F(LogFixture, UnconvertibleTimeStampsOnlyTheMarker) {
  clock.Set(LocalDateTime{});
  log.WriteLog("t");
  EXPECT_EQ(log.Contents(), " >>> t\r\n");
}

// The size is tested before the new line is added: at 20000 bytes "new" and its CR LF still go in,
// making 20005, while at 20001 the old text is dropped first.
TEST_F(LogFixture, CapEmptiesOnlyPast20000Bytes) {
  struct Case {
    size_t fill;  // bytes in the log before the new line
    bool emptied;
  } cases[] = {{20000, false}, {20001, true}, {19999, false}};
  for (auto c : cases) {
    OperationLog fresh(clock, locale);
    Recorder rec;
    fresh.SetObserver(&rec);
    fresh.WriteLog(Text(c.fill - 2, 'a'), false);  // plus CR LF
    ASSERT_EQ(fresh.Contents().size(), c.fill);
    fresh.WriteLog("new", false);
    if (c.emptied) {
      EXPECT_EQ(fresh.Contents(), "new\r\n");
      ASSERT_EQ(rec.events.size(), 3u);
      EXPECT_EQ(rec.events[1], "<clear>");
    } else {
      EXPECT_EQ(fresh.Contents().size(), c.fill + 5);
      EXPECT_EQ(rec.events.size(), 2u);
    }
  }
}

// The four writers produce 59560 bytes in all, far past the cap, so the log is emptied on the way
// and Contents alone cannot prove that no line was lost. The recorded events can.
TEST_F(LogFixture, ConcurrentWritersKeepLinesWholeAndInThreadOrder) {
  Recorder rec;
  log.SetObserver(&rec);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i)
        log.WriteLog(std::to_string(t) + ":" + std::to_string(i), false);
    });
  }
  for (auto& th : threads) th.join();
  int next[4] = {0, 0, 0, 0};
  Text rebuilt;
  for (const auto& e : rec.events) {
    if (e == "<clear>") {
      // Starts again as the log did, so that at the end only the lines since the last emptying are
      // compared.
      rebuilt.clear();
      continue;
    }
    rebuilt += e;
    // The first character is the whole thread number, which holds only for up to ten threads.
    int t = e[0] - '0';
    EXPECT_EQ(e, std::to_string(t) + ":" + std::to_string(next[t]) + "\r\n");
    ++next[t];
  }
  for (int n : next) EXPECT_EQ(n, 2000);
  EXPECT_EQ(rebuilt, log.Contents());
}

}  // namespace
}  // namespace cheyu
