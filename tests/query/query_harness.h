#pragma once
// A query run against the stand-in token and query services, with recording controls and
// threads owned by the harness (joined when it ends).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>
#include "lists/overdue_set.h"
#include "lists/query_list.h"
#include "net/http_request.h"
#include "query/credentials_provider.h"
#include "query/query_run.h"
#include "query/query_worker.h"
#include "support/recording_ports.h"
#include "support/standin_process.h"
#include "support/wait_until.h"
#include "text/encoding.h"

namespace cheyu::test {

inline constexpr char kAccount[] = "demo";
inline constexpr char kSecret[] = "s3cret&=";

class QueryHarness {
 public:
  // `args` are the stand-in's options beside its roles.
  explicit QueryHarness(std::vector<std::string> args = {}, std::string secret = kSecret)
      : service_(WithRoles(std::move(args))) {
    controls = std::make_shared<RecordingQueryPort>();
    context = std::make_shared<QueryRunContext>(
        QueryRunContext{state,
                        list,
                        overdue,
                        std::make_shared<TokenEndpointCredentials>(service_.base() + "/token",
                                                                   kAccount, std::move(secret)),
                        controls,
                        service_.base() + "/query",
                        [this](std::function<void(std::stop_token)> f) {
                          std::lock_guard lock(threadsMutex_);
                          threads_.emplace_back(std::move(f));
                        },
                        {},
                        [this] { return clockSeconds.load(); }});
  }

  ~QueryHarness() {
    Release();
    std::vector<std::jthread> threads;
    {
      std::lock_guard lock(threadsMutex_);
      threads.swap(threads_);
    }
    threads.clear();
  }

  std::string base() const { return service_.base(); }

  // Asks every thread of the harness to stop, as the program's end does.
  void StopThreads() {
    std::lock_guard lock(threadsMutex_);
    for (auto& t : threads_) t.request_stop();
  }

  // "京A00000", "京A00001", … (UTF-8), `count` of them.
  static std::vector<std::string> NumberedPlates(int count) {
    std::vector<std::string> plates;
    for (int i = 0; i < count; ++i) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%05d", i);
      plates.push_back(std::string("京A") + digits);
    }
    return plates;
  }

  // Adds one row per plate (UTF-8), each with the release date "2024-03-07".
  void AddRows(const std::vector<std::string>& platesUtf8) {
    std::vector<Text> plates;
    for (const auto& p : platesUtf8) plates.push_back(Gbk(p));
    list.Append(plates, "2024-03-07", RowNumbering::OneBased);
  }

  // Runs one worker for `row` on this thread, as the dispatcher would have taken and counted it.
  void RunWorker(std::size_t row) {
    const std::uint32_t rows[] = {static_cast<std::uint32_t>(row)};
    list.MarkOwed(rows);
    std::size_t cursor = row;
    std::uint64_t layout = list.Layout();
    std::optional<RowTicket> ticket = list.TakeOwed(cursor, layout);
    ASSERT_TRUE(ticket && ticket->index == row);
    auto run = std::make_shared<QueryRun>();
    {
      std::lock_guard lock(state.mutex);
      state.current = run;
      run->active = 1;
      run->remaining = 1;
      state.inFlight = 1;
    }
    QueryWorker(*context, *run, *ticket, 0);
  }

  nlohmann::json Report() const {
    return nlohmann::json::parse(HttpRequest(base() + "/query/report"));
  }
  // Lets `count` held queries go (all with -1).
  void Release(int count = -1) const {
    HttpRequest(base() + "/query/release", kHttpPost,
                count < 0 ? Text() : "count=" + std::to_string(count));
  }
  // Lets the held query of `plateUtf8` go out of turn, or that query as soon as it comes.
  void ReleasePlate(const std::string& plateUtf8) const {
    HttpRequest(base() + "/query/release", kHttpPost,
                "plate=" + UrlEncode(Gbk(plateUtf8), true, true));
  }

  // Polls `ready` until it holds or the time is up.
  static bool WaitUntil(const std::function<bool()>& ready,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    return test::WaitUntil(ready, timeout, std::chrono::milliseconds(2));
  }

  std::optional<Colour> PlateColour(std::size_t row) const {
    auto c = list.CellColourAt(row, 1);
    if (!c) return std::nullopt;
    return c->background;
  }

  // The steady clock of the runs' retries, moved on by the tests.
  std::atomic<double> clockSeconds{1000};
  QueryState state;
  QueryList list;
  OverdueSet overdue;
  std::shared_ptr<RecordingQueryPort> controls;
  std::shared_ptr<QueryRunContext> context;

 private:
  static std::vector<std::string> WithRoles(std::vector<std::string> args) {
    std::vector<std::string> all = {"--role",          "token",  "--role",         "query",
                                    "--token-account", kAccount, "--token-secret", kSecret};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }

  StandinProcess service_;
  std::mutex threadsMutex_;
  std::vector<std::jthread> threads_;
};

}  // namespace cheyu::test
