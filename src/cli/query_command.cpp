#include "cli/query_command.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/clicks/query_run_context.h"
#include "app/settings/settings.h"
#include "cli/number_file_option.h"
#include "files/file_io.h"
#include "lists/number_file_reader.h"
#include "lists/overdue_set.h"
#include "lists/query_list.h"
#include "query/query_dispatcher.h"
#include "query/query_run.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// The terminal's side of a run: the line is given on the command line, the end is awaited.
class TerminalQueryPort : public QueryPort {
 public:
  explicit TerminalQueryPort(int lineIndex) : lineIndex_(lineIndex) {}
  void SetStartable(bool) override {}
  void SetStoppable(bool) override {}
  void SetRemainingText(const Text&) override {}
  void SetAvailableText(const Text& text) override {
    std::lock_guard lock(mutex_);
    available_ = text;
  }
  int CurrentLineIndex() override { return lineIndex_; }
  void ShowMessage(const Text&, const Text&, MessageIcon) override {}
  void RunFinished() override {
    std::lock_guard lock(mutex_);
    finished_ = true;
    changed_.notify_all();
  }
  // True once the run has ended, after at most `timeout`.
  bool WaitFinished(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return finished_; });
  }
  Text Available() {
    std::lock_guard lock(mutex_);
    return available_;
  }

 private:
  const int lineIndex_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool finished_ = false;
  Text available_;
};

// Exit codes besides 0 and 1 (a file that cannot be read).
constexpr int kExitNotConfigured = 2;
constexpr int kExitNoAnswer = 3;

struct QueryOptions {
  std::string file;
  NumberFileChoice encoding = NumberFileChoice::Auto;
  int line = 1;
  std::string retryFor;  // how long an outage is waited out; empty: not at all
};

// "90", "90s", "10m", "2h" in seconds; nothing for any other text.
std::optional<double> ParseDuration(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0 || digits + 1 < text.size()) return std::nullopt;
  const double n = std::stod(text.substr(0, digits));
  if (digits == text.size()) return n;
  switch (text[digits]) {
    case 's':
      return n;
    case 'm':
      return n * 60;
    case 'h':
      return n * 3600;
    default:
      return std::nullopt;
  }
}

// Waits for the run to end. An outage pauses it; the pause is waited out (the run retries by
// itself) for `retryFor` seconds from its start, then the run is stopped. Returns why rows could
// not be asked, if the run was stopped during an outage.
Text AwaitRun(const QueryRunContext& context, TerminalQueryPort& controls, double retryFor) {
  using Clock = std::chrono::steady_clock;
  bool outageSeen = false;
  Clock::time_point outageSince = Clock::now();
  Text reason;
  bool stopped = false;
  while (!controls.WaitFinished(std::chrono::milliseconds(kDispatcherWaitMs))) {
    bool out;
    {
      std::lock_guard lock(context.state.mutex);
      const QueryRun& run = *context.state.current;
      out = run.paused || run.probing;
      if (out) reason = run.pauseReason;
    }
    if (!out) {
      outageSeen = false;
      continue;
    }
    if (!outageSeen) {
      outageSeen = true;
      outageSince = Clock::now();
    }
    if (!stopped && std::chrono::duration<double>(Clock::now() - outageSince).count() >= retryFor) {
      StopQueryRun(context);
      stopped = true;
    }
  }
  return stopped ? reason : Text();
}

int RunQuery(const QueryOptions& options) {
  std::optional<Bytes> bytes = ReadWholeFile(std::filesystem::path(options.file));
  if (!bytes) {
    std::cerr << "cheyu-cli: cannot read " << options.file << "\n";
    return 1;
  }
  const NumberFileReading reading = ReadNumberText(*bytes, options.encoding);
  // What the reading had to do, said as the window's import says it in its log.
  if (reading.layout.nulLine) {
    std::cerr << "cheyu-cli: " << options.file << ": line " << *reading.layout.nulLine
              << " holds a NUL byte: read up to it, " << reading.layout.unreadBytes
              << " bytes left unread\n";
  }
  if (reading.gbkLinesAfterMark > 0) {
    std::cerr << "cheyu-cli: " << options.file << ": " << reading.gbkLinesAfterMark
              << " lines after the UTF-8 mark are not UTF-8, read as GBK\n";
  }
  if (reading.changedLines > 0) {
    std::cerr << "cheyu-cli: " << options.file << ": " << reading.changedLines
              << " lines hold bytes that cannot be read or characters GBK lacks, sent as \"?\"\n";
  }
  QueryList list;
  list.Append(reading.plates, "由外部导入"_gbk, RowNumbering::ZeroBased);

  const Settings settings = ReadSettings();
  // Without both services no row could get an answer: say so instead of failing every row.
  if (settings.queryEndpoint.empty() || settings.tokenEndpoint.empty()) {
    std::cerr << "cheyu-cli: the query service is not configured (set "
              << (settings.queryEndpoint.empty() ? "CHEYU_QUERY_ENDPOINT" : "")
              << (settings.queryEndpoint.empty() && settings.tokenEndpoint.empty() ? " and " : "")
              << (settings.tokenEndpoint.empty() ? "CHEYU_TOKEN_ENDPOINT" : "") << ")\n";
    return kExitNotConfigured;
  }
  QueryState state;
  OverdueSet overdue;
  auto controls = std::make_shared<TerminalQueryPort>(options.line - 1);
  std::vector<std::jthread> threads;
  std::mutex threadsMutex;
  Text outage;
  {
    auto context = MakeQueryRunContext(
        settings, state, list, overdue, controls,
        [&](std::function<void(std::stop_token)> routine) {
          std::lock_guard lock(threadsMutex);
          threads.emplace_back(std::move(routine));
        },
        [](const Text& line) { std::cerr << GbkToUtf8(line) << "\n"; });
    StartQueryRun(context);
    outage = AwaitRun(*context, *controls, ParseDuration(options.retryFor).value_or(0));
  }
  const Text available = controls->Available();
  {
    std::lock_guard lock(threadsMutex);
    for (auto& t : threads) t.join();
  }

  // plate, then "ok", "已占用", the text the row shows (a failure or the service's message), or
  // "未查询" for a number an outage kept from being asked.
  std::string out;
  std::size_t definite = 0;
  list.Visit([&](const QueryRowView& row) {
    out.append(GbkToUtf8(row.plate)).append("\t");
    if (row.owed) {
      out.append("未查询\n");
      return;
    }
    switch (row.status) {
      case RowStatus::Available:
        ++definite;
        out.append("ok");
        break;
      case RowStatus::Occupied:
        ++definite;
        out.append("已占用");
        break;
      case RowStatus::None:
        out.append(GbkToUtf8(row.note));
        break;
    }
    out.append("\n");
  });
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::cerr << list.Size() << " numbers, " << (available.empty() ? "0" : available)
            << " available\n";
  if (const std::size_t owed = list.OwedCount()) {
    std::cerr << "cheyu-cli: " << owed << " numbers could not be asked ("
              << (outage.empty() ? std::string("the run was stopped") : GbkToUtf8(outage))
              << "); they are printed with 未查询\n";
    return kExitNoAnswer;
  }
  if (list.Size() > 0 && definite == 0) {
    std::cerr << "cheyu-cli: no number got a definite answer (see the lines above)\n";
    return kExitNoAnswer;
  }
  return 0;
}

}  // namespace

std::function<int()> AddQueryCommand(CLI::App& app, CLI::App** subcommand) {
  auto options = std::make_shared<QueryOptions>();
  CLI::App* query = app.add_subcommand(
      "query",
      "ask the query service (CHEYU_QUERY_ENDPOINT, CHEYU_TOKEN_ENDPOINT, CHEYU_ACCOUNT, "
      "CHEYU_ACCOUNT_SECRET) about every plate of a number file; prints plate<TAB>result in UTF-8; "
      "exit status 2 when the services are not configured, 3 when no plate got a definite "
      "answer or an outage of a service kept plates from being asked (printed with 未查询)");
  query->add_option("FILE", options->file, "number file, one plate a line")->required();
  AddNumberFileEncoding(*query, options->encoding);
  query->add_option("--line", options->line, "query line to use (1 = the first)")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  query
      ->add_option("--retry-for", options->retryFor,
                   "when a service is out, wait and retry for this long (90s, 10m, 2h) before "
                   "giving up; by default the run gives up at once")
      ->check([](const std::string& text) {
        return ParseDuration(text) ? std::string() : "expected a duration such as 90s, 10m or 2h";
      });
  *subcommand = query;
  return [options] { return RunQuery(*options); };
}

}  // namespace cheyu
