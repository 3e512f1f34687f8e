// A query run with the real session store, for the kill test: restores the session in the
// directory given (or makes the rows), runs 查询未得结果的号码 against the stand-in and prints
// "answered <row> <colour> <steady ns>" when it first sees a row's final colour, until it is
// killed or the run ends ("done").
//   session_kill_probe <dir> <service base> <rows>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lists/overdue_set.h"
#include "query/credentials_provider.h"
#include "query/query_run.h"
#include "session/session_restore.h"
#include "session/session_store.h"
#include "text/encoding.h"

using namespace cheyu;

namespace {

class Controls : public QueryPort {
 public:
  void SetStartable(bool) override {}
  void SetStoppable(bool) override {}
  void SetRemainingText(const Text&) override {}
  void SetAvailableText(const Text&) override {}
  int CurrentLineIndex() override { return 0; }
  void ShowMessage(const Text&, const Text&, MessageIcon) override {}
  void RunFinished() override {
    std::lock_guard lock(mutex);
    finished = true;
  }
  std::mutex mutex;
  bool finished = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string base = argv[2];
  const int rows = std::stoi(argv[3]);
  SegmentList segments;
  QueryList list;
  OverdueSet overdue;
  QueryState state;
  std::vector<std::jthread> threads;
  std::mutex threadsMutex;
  {
    SessionStore store(argv[1],
                       [](const Text& line) { std::printf("log %s\n", GbkToUtf8(line).c_str()); });
    if (!store.IsOpen()) return 3;
    RestoreSession(store.TakeRestored(), segments, list, overdue);
    store.Watch(segments, list);
    if (list.Size() == 0) {
      std::vector<Text> plates;
      for (int i = 0; i < rows; ++i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%05d", i);
        plates.push_back(Gbk(std::string("京A") + digits));
      }
      list.Append(plates, "2024-03-07", RowNumbering::OneBased);
    }
    auto controls = std::make_shared<Controls>();
    auto context = std::make_shared<QueryRunContext>(QueryRunContext{
        state,
        list,
        overdue,
        std::make_shared<TokenEndpointCredentials>(base + "/token", "demo", "s3cret&="),
        controls,
        base + "/query",
        [&](std::function<void(std::stop_token)> f) {
          std::lock_guard lock(threadsMutex);
          threads.emplace_back(std::move(f));
        },
        {},
        {}});
    StartQueryRun(context, RunKind::Unanswered);
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<bool> seen(list.Size());
    for (;;) {
      bool finished;
      {
        std::lock_guard lock(controls->mutex);
        finished = controls->finished;
      }
      for (std::size_t r = 0; r < seen.size(); ++r) {
        if (seen[r]) continue;
        auto colour = list.CellColourAt(r, 1);
        if (!colour || colour->background == kColourQuerying) continue;
        seen[r] = true;
        auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::printf("answered %zu %u %lld\n", r, colour->background,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
      }
      std::fflush(stdout);
      if (finished) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(threadsMutex);
    threads.clear();
  }
  std::printf("done\n");
  std::fflush(stdout);
  return 0;
}
