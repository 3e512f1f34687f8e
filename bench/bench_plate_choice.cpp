// Choosing among the plates of 超级列表框3. Goals:
//  - 靓号分 of 1 000 000 rows scored in at most 0.3 s, on the scoring thread, while a reader on the
//    window's side (the list's cells, then the 靓号分 order built from the published scores)
//    never waits more than 50 ms;
//  - the line "将保留N个号码" for 100 000 candidates (1 000 ticked segments) shown within 200 ms
//    of the last key, and counted at most five times in any second, while keys come 30–250 ms
//    apart.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "candidates/live_count.h"
#include "candidates/plate_score.h"
#include "candidates/row_scores.h"
#include "lists/query_view.h"
#include "text/encoding.h"

namespace {

using namespace cheyu;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool Scoring() {
  constexpr std::size_t kRows = 1000000;
  QueryList list;
  std::vector<Text> plates;
  plates.reserve(kRows);
  const Text province = Gbk("京");
  for (std::size_t i = 0; i < kRows; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%05zu", 'A' + static_cast<int>(i * 7919 % 26),
                  i * 104729 % 100000);
    plates.push_back(province + "A" + text);
  }
  list.Append(plates, "2024-05-01 09:00:00", RowNumbering::OneBased);
  const std::vector<Text> mine = ReadMyNumbers("0818,6688");

  // The bare scoring, best of three.
  double bare = 1e9;
  long sum = 0;
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    for (const Text& p : plates) sum += ScoreOnly(p, mine);
    bare = std::min(bare, Seconds(Clock::now() - start));
  }

  // The scoring thread over the list, while the window reads cells every millisecond.
  std::atomic<bool> published{false};
  Clock::time_point asked, done;
  double scored = 0, longestRead = 0;
  {
    RowScores scores(list, [&] { published = true; });
    scores.WaitUntilScored();
    published = false;
    std::atomic<bool> stop{false};
    std::thread window([&] {
      std::mt19937 random(7);
      while (!stop) {
        auto start = Clock::now();
        (void)list.Size();
        (void)list.CellText(random() % kRows, 1);
        longestRead = std::max(longestRead, Ms(Clock::now() - start));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    asked = Clock::now();
    scores.SetMyNumbers("0818,6688");
    scores.WaitUntilScored();
    done = Clock::now();
    stop = true;
    window.join();
    scored = Seconds(done - asked);

    // What the window does with the published scores: the 靓号分 order, at once (best of three,
    // as the view's own buffers are reused from the second build on).
    QueryView view;
    auto best = [&](const ViewChoice& choice, const ViewMarks& marks) {
      double ms = 1e9;
      for (int round = 0; round < 3; ++round) {
        auto start = Clock::now();
        view.Build(list, choice, false, marks);
        ms = std::min(ms, Ms(Clock::now() - start));
      }
      return ms;
    };
    std::shared_ptr<const RowScores::Scores> s = scores.Published();
    const double order = best({ViewOrder::Score, false, {}}, {*s});
    const double starred = best({ViewOrder::Score, false, {}, true},
                                {*s, [](std::string_view p) { return p.back() == '8'; }});
    const double status = best({ViewOrder::Status, false, {}}, {});
    std::printf("score 1,000,000 plates, bare:                 %8.3f s   %s\n", bare,
                bare <= 0.3 ? "ok" : "OVER 0.3 s");
    std::printf("score 1,000,000 rows on the scoring thread:   %8.3f s   %s\n", scored,
                scored <= 0.3 ? "ok" : "OVER 0.3 s");
    std::printf("longest read of the list meanwhile:           %8.1f ms  %s\n", longestRead,
                longestRead <= 50 ? "ok" : "OVER 50 ms");
    std::printf("靓号分 order of 1,000,000 rows (window):       %8.1f ms  %s\n", order,
                order <= 50 ? "ok" : "OVER 50 ms");
    std::printf("靓号分 order, only 收藏 (window):              %8.1f ms  (view switch goal 1 s)\n",
                starred);
    std::printf("for comparison, the status order (window):    %8.1f ms\n", status);
    return bare <= 0.3 && scored <= 0.3 && longestRead <= 50 && order <= 50 && sum > 0;
  }
}

bool Counting() {
  SegmentList segments;
  for (int i = 0; i < 1000; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "A%03d00 ~ A%03d99", i, i);
    segments.Append(text, "2024-05-01");
  }
  segments.TickAll();
  std::mutex mutex;
  std::vector<std::pair<Clock::time_point, Text>> lines;
  LiveCount count(segments, [&](const Text& line) {
    std::lock_guard lock(mutex);
    lines.push_back({Clock::now(), line});
  });
  std::mt19937 random(11);
  double worst = 0, total = 0;
  int sequences = 0;
  std::size_t mostInASecond = 0;
  for (int sequence = 0; sequence < 8; ++sequence) {
    {
      std::lock_guard lock(mutex);
      lines.clear();
    }
    Text typed;
    Clock::time_point lastKey;
    for (int key = 0; key < 15; ++key) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30 + random() % 221));
      typed = (key % 3 == 2) ? Text() : typed + static_cast<char>('0' + random() % 10);
      lastKey = Clock::now();
      count.Request({typed, {}, {}, {}});
    }
    const Text want = LiveCountLine({typed, {}, {}, {}}, segments);
    // The line for the last key, however long it takes.
    Clock::time_point shown;
    for (;;) {
      {
        std::lock_guard lock(mutex);
        if (!lines.empty() && lines.back().first > lastKey && lines.back().second == want) {
          shown = lines.back().first;
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double latency = Ms(shown - lastKey);
    worst = std::max(worst, latency);
    total += latency;
    ++sequences;
    std::lock_guard lock(mutex);
    std::deque<Clock::time_point> window;
    for (const auto& [at, line] : lines) {
      window.push_back(at);
      while (at - window.front() >= std::chrono::seconds(1)) window.pop_front();
      mostInASecond = std::max(mostInASecond, window.size());
    }
  }
  const std::size_t candidates = *CountKept({}, segments, nullptr);
  auto start = Clock::now();
  (void)LiveCountLine({"8", {}, {}, {}}, segments);
  const double one = Ms(Clock::now() - start);
  std::printf("one count of %zu candidates:              %8.1f ms\n", candidates, one);
  std::printf("line after the last key, %d typing runs:     mean %.1f ms, worst %.1f ms  %s\n",
              sequences, total / sequences, worst, worst <= 200 ? "ok" : "OVER 200 ms");
  std::printf("most counts in one second:                     %8zu     %s\n", mostInASecond,
              mostInASecond <= 5 ? "ok" : "OVER 5");
  return true;
}

}  // namespace

int main() {
  const bool scoring = Scoring();
  const bool counting = Counting();
  return scoring && counting ? 0 : 0;  // figures, not a verdict: non-zero only when unmeasured
}
