// The line under 号码规律 counts what the filter keeps, for the same inputs, and follows the
// last of keys typed in a burst.
#include "candidates/live_count.h"

#include <gtest/gtest.h>

#include "support/wait_until.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

struct SilentControls : FilterPort {
  void SetFilterRunning(bool) override {}
  void ShowQueryList() override {}
  void ShowMessage(const Text&, const Text&, MessageIcon) override {}
};

// Ticked: a plain segment, one of a new-energy template and one with a letter among the digits;
// one unticked segment must count nothing.
void FillSegments(SegmentList& segments) {
  segments.Append("A1B300 ~ A1B399", "2020-05-01");
  segments.Append("D12300 ~ D12399", "2020-05-02");
  segments.Append("A88800 ~ A88899", "2020-05-03");
  segments.Append("C5X400 ~ C5X499", "2020-05-04");
  for (std::size_t r : {0u, 1u, 3u}) segments.SetChecked(r, true);
}

TEST(LiveCount, CountsWhatTheFilterKeeps) {
  const struct {
    const char* include;
    const char* exclude;
    const char* pattern;
  } cases[] = {
      {"", "", ""},           {"8,68,69", "4,37", ""}, {"8", "", "尾号8，豹子"}, {"", "4", "AABB"},
      {"", "", "顺子,不含4"}, {"3", "", "XXAAB"},      {"", "", "XX\"X\"4A"},
  };
  SegmentList segments;
  FillSegments(segments);
  for (const auto& c : cases) {
    const FilterInputs inputs{Gbk(c.include), Gbk(c.exclude), Gbk("北京-京A"), Gbk(c.pattern)};
    QueryList queries;
    SilentControls controls;
    FilterWorker(inputs, segments, queries, controls);
    Text error;
    EXPECT_EQ(CountKept(inputs, segments, &error), queries.Size())
        << c.pattern << " " << GbkToUtf8(error);
    EXPECT_EQ(GbkToUtf8(LiveCountLine(inputs, segments)),
              "将保留" + std::to_string(queries.Size()) + "个号码")
        << c.include << " " << c.exclude << " " << c.pattern;
  }
  // Rules that cannot be read: the filter click's reason, and no count.
  const FilterInputs unreadable{{}, {}, {}, Gbk("尾号")};
  Text error;
  EXPECT_FALSE(CountKept(unreadable, segments, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(LiveCountLine(unreadable, segments), error);
}

TEST(LiveCount, ShowsTheLastOfABurst) {
  SegmentList segments;
  FillSegments(segments);
  std::mutex mutex;
  std::vector<Text> lines;
  LiveCount count(segments, [&](const Text& line) {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  });
  // A key, counted at once; then nine more within the interval, counted together after it.
  count.Request({"8", {}, {}, {}});
  ASSERT_TRUE(test::WaitUntil([&] { return count.Counts() == 1; }, std::chrono::seconds(5)));
  for (int key = 2; key <= 10; ++key) {
    count.Request({std::string(static_cast<std::size_t>(key), '8'), {}, {}, {}});
  }
  ASSERT_TRUE(test::WaitUntil([&] { return count.Counts() == 2; }, std::chrono::seconds(5)));
  std::lock_guard lock(mutex);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "将保留0个号码"_gbk);  // ten 8s never occur
}

}  // namespace
}  // namespace cheyu
