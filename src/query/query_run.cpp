#include "query/query_run.h"

#include <mutex>
#include <string>

#include "query/query_dispatcher.h"
#include "query/run_outage.h"
#include "text/encoding.h"

namespace cheyu {

namespace {

// `rows`: the run of StartQueryRunOver. False when nothing was started.
bool StartRun(const std::shared_ptr<const QueryRunContext>& context, RunKind kind,
              const std::vector<std::uint32_t>* rows) {
  const QueryRunContext& ctx = *context;
  QueryState& state = ctx.state;
  auto run = std::make_shared<QueryRun>();
  {
    // From here on late workers of an earlier run change no counter of this one.
    std::lock_guard lock(state.mutex);
    if (QueryRun* going = state.current.get(); going && going->running) {
      if (kind == RunKind::Resume && !rows) RetryNow(ctx, *going);
      return false;
    }
    state.current = run;
  }
  if (rows) {
    ctx.list.MarkOwed(*rows);
  } else if (kind == RunKind::All) {
    ctx.list.MarkAllOwed();
  } else if (kind == RunKind::Unanswered) {
    ctx.list.MarkOwed(UnansweredRows(ctx.list));
  }
  ctx.controls->SetStartable(false);
  ctx.controls->SetStoppable(true);
  {
    std::lock_guard lock(state.mutex);
    run->remaining = static_cast<int>(ctx.list.OwedCount());
    run->total = run->remaining;
    run->available = 0;
    ctx.controls->SetRemainingText(std::to_string(run->remaining));
  }
  run->running = true;
  {
    std::lock_guard lock(state.mutex);
    ctx.controls->SetAvailableText(std::to_string(run->available));
  }
  if (ctx.log) {
    // A service that is not configured is said plainly; the rows still show their failure.
    if (ctx.endpoint.empty())
      ctx.log("查询服务地址未设置（CHEYU_QUERY_ENDPOINT），查询无法进行"_gbk);
    if (!ctx.credentials->Configured()) {
      ctx.log("令牌服务地址未设置（CHEYU_TOKEN_ENDPOINT），查询无法取得令牌"_gbk);
    }
  }
  ctx.startThread(
      [context, run](std::stop_token stop) { QueryDispatcher(context, run, std::move(stop)); });
  return true;
}

}  // namespace

void StartQueryRun(const std::shared_ptr<const QueryRunContext>& context, RunKind kind) {
  StartRun(context, kind, nullptr);
}

bool StartQueryRunOver(const std::shared_ptr<const QueryRunContext>& context,
                       std::vector<std::uint32_t> rows) {
  return StartRun(context, RunKind::Resume, &rows);
}

void ShowNoRunYet(const QueryRunContext& context) {
  context.controls->SetStartable(true);
  context.controls->SetStoppable(false);
}

void StopQueryRun(const QueryRunContext& context) {
  context.controls->SetStoppable(false);
  QueryState& state = context.state;
  std::lock_guard lock(state.mutex);
  if (QueryRun* run = state.current.get()) run->running = false;
  state.changed.notify_all();
}

}  // namespace cheyu
