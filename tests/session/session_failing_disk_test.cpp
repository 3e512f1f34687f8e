// The store on a disk that fails: a file that cannot grow never holds a caller or the close, the
// user is told once where the file is, and the store goes on once the disk takes writes again.
// A whole rewrite racing a rebuild of the list never commits rows of two lists.
#include <signal.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <optional>
#include <random>
#include <thread>

#include "session/session_database.h"
#include "session/session_store.h"
#include "session_dir.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

using namespace std::chrono_literals;
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// No file of this process may grow past `bytes` while it lives; a write past it fails (EFBIG)
// instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uintmax_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (set_) setrlimit(RLIMIT_FSIZE, &old_);
  }
  bool set() const { return set_; }

 private:
  rlimit old_{};
  bool set_ = false;
};

std::vector<Text> Plates(char letter, int count) {
  std::vector<Text> plates;
  for (int i = 0; i < count; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%06d", letter, i);
    plates.emplace_back(text);
  }
  return plates;
}

std::uintmax_t LargestFile(const SessionDir& dir) {
  std::uintmax_t largest = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.file().parent_path()))
    largest = std::max(largest, e.file_size());
  return largest;
}

std::size_t CountStarting(const std::vector<Text>& lines, const std::string& utf8) {
  const Text start = Gbk(utf8);
  return std::count_if(lines.begin(), lines.end(),
                       [&](const Text& l) { return l.rfind(start, 0) == 0; });
}

// A call that never returns would keep the test (and its future) waiting for good: the test
// binary ends with a failure instead.
template <class T>
T Within(std::future<T> future, const char* what) {
  if (future.wait_for(60s) != std::future_status::ready) {
    ADD_FAILURE() << what << " did not return within a minute";
    std::fflush(stdout);
    std::_Exit(1);
  }
  return future.get();
}

struct FailingDiskCase {
  const char* name;
  bool diskRecovers;  // else the program closes while the disk still fails
};

class SessionFailingDiskTest : public testing::TestWithParam<FailingDiskCase> {};

TEST_P(SessionFailingDiskTest, NeverHoldsAndTellsOnce) {
  SessionDir dir;
  std::vector<Text> log, notices;
  std::mutex mutex;  // the writer tells from its own thread
  SegmentList segments;
  QueryList queries;
  std::optional<SessionStore> store;
  store.emplace(dir.path(), [&](const Text& line) {
    std::lock_guard lock(mutex);
    log.push_back(line);
  });
  store->SetNotice([&](const Text& text) {
    std::lock_guard lock(mutex);
    notices.push_back(text);
  });
  store->Watch(segments, queries);
  queries.Append(Plates('A', 1000), "d", RowNumbering::OneBased);
  ASSERT_TRUE(store->Flush());
  const auto before = queries.Records(0, kAll);
  const Text file = Utf8ToGbk(dir.file().string());
  {
    FileSizeLimit full(LargestFile(dir));
    ASSERT_TRUE(full.set());
    queries.Append(Plates('B', 50000), "d", RowNumbering::OneBased);
    // A Flush that would wait for a disk that does not take the rows would never return.
    EXPECT_FALSE(Within(std::async(std::launch::async, [&] { return store->Flush(); }), "Flush"));
    queries.SetStatus(3, RowStatus::Available);
    EXPECT_FALSE(store->Flush());  // tried again, still failing: nobody is told twice
    {
      std::lock_guard lock(mutex);
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_NE(notices[0].find(file), Text::npos) << GbkToUtf8(notices[0]);
      EXPECT_EQ(CountStarting(log, "会话数据无法写入 "), 1u);
    }
    if (!GetParam().diskRecovers) {
      Within(std::async(std::launch::async, [&] { store.reset(); }), "The close");
      std::lock_guard lock(mutex);
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), Gbk("会话数据写入失败，最近的改动没有保存：") + file);
      EXPECT_EQ(notices.size(), 1u);
    }
  }
  if (GetParam().diskRecovers) {
    EXPECT_TRUE(store->Flush());
    {
      std::lock_guard lock(mutex);
      EXPECT_EQ(CountStarting(log, "会话数据已重新开始保存"), 1u);
    }
    store.reset();
  }
  // The file is whole: it holds the list as it was last written in full.
  store.emplace(dir.path(), nullptr);
  ASSERT_TRUE(store->IsOpen());
  const auto back = store->TakeRestored().queries;
  const auto expected = GetParam().diskRecovers ? queries.Records(0, kAll) : before;
  ASSERT_EQ(back.size(), expected.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    ASSERT_EQ(back[i].row.plate, expected[i].row.plate) << i;
    ASSERT_EQ(back[i].row.status, expected[i].row.status) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionFailingDiskTest,
                         testing::Values(FailingDiskCase{"DiskRecovers", true},
                                         FailingDiskCase{"ClosedWhileFull", false}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// The list is replaced over and over while the store rewrites it in pieces; a reader of the file
// sees only whole lists, one or the other.
TEST(SessionRewriteRaceTest, EveryCommittedListIsOneOfTheLists) {
  SessionDir dir;
  SegmentList segments;
  QueryList queries, a, b;
  a.Append(Plates('A', 200000), "d", RowNumbering::OneBased);
  b.Append(Plates('B', 150000), "d", RowNumbering::OneBased);
  const auto listA = a.Records(0, kAll), listB = b.Records(0, kAll);
  SessionStore store(dir.path(), nullptr);
  store.Watch(segments, queries);
  queries.Restore(listA);
  ASSERT_TRUE(store.Flush());

  std::atomic<bool> done{false};
  int reads = 0, mixed = 0;
  std::thread reader([&] {
    while (!done) {
      std::optional<SessionContents> c = SessionDatabase::ReadOnly(dir.file().string());
      if (!c) continue;
      ++reads;
      const auto& rows = c->queries;
      const char letter = rows.empty() ? 'A' : rows[0].row.plate[0];
      const std::size_t size = letter == 'A' ? listA.size() : listB.size();
      if (rows.size() != size || std::any_of(rows.begin(), rows.end(), [&](const auto& r) {
            return r.row.plate[0] != letter;
          }))
        ++mixed;
    }
  });
  std::mt19937 random(11);
  for (int i = 1; i <= 40; ++i) {
    queries.Restore(i % 2 ? listB : listA);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 120));
  }
  ASSERT_TRUE(store.Flush());
  done = true;
  reader.join();
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  EXPECT_GT(reads, 3);
  std::optional<SessionContents> last = SessionDatabase::ReadOnly(dir.file().string());
  ASSERT_TRUE(last);
  EXPECT_EQ(last->queries.size(), listA.size());
}

}  // namespace
}  // namespace cheyu::test
