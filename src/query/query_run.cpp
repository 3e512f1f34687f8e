#include "query/query_run.h"

#include <mutex>
#include <string>

#include "query/query_dispatcher.h"
#include "text/encoding.h"

namespace cheyu {

void StartQueryRun(const std::shared_ptr<const QueryRunContext>& context, RunKind kind) {
  const QueryRunContext& ctx = *context;
  QueryState& state = ctx.state;
  auto run = std::make_shared<QueryRun>();
  {
    // From here on late workers of an earlier run leave the rows alone.
    std::lock_guard lock(state.mutex);
    if (kind != RunKind::All) {
      if (state.current && state.current->running) return;
      run->wholeList = false;
      if (kind == RunKind::Unanswered) {
        run->plan = UnansweredRows(ctx.list);
      } else if (state.current) {
        run->plan = RowsNotStarted(*state.current, ctx.list.Size());
      } else if (state.resumeFrom) {
        // Stopped before a restart: its unstarted rows are those from there on still without an
        // answer.
        run->plan = UnansweredRows(ctx.list);
        std::erase_if(run->plan, [&](std::uint32_t row) { return row < *state.resumeFrom; });
      }
    }
    state.current = run;
    state.resumeFrom.reset();
  }
  if (state.resumePointChanged) state.resumePointChanged(std::nullopt);
  if (kind == RunKind::All) ctx.list.ResetCellColours();
  ctx.controls->SetStartable(false);
  ctx.controls->SetStoppable(true);
  {
    std::lock_guard lock(state.mutex);
    run->remaining = static_cast<int>(run->wholeList ? ctx.list.Size() : run->plan.size());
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
}

void StopQueryRun(const QueryRunContext& context) {
  context.controls->SetStoppable(false);
  QueryState& state = context.state;
  std::optional<std::size_t> resumePoint;
  {
    std::lock_guard lock(state.mutex);
    if (QueryRun* run = state.current.get()) {
      run->running = false;
      const std::size_t rows = run->wholeList ? context.list.Size() : run->plan.size();
      if (run->nextRow < rows) resumePoint = RowAt(*run, run->nextRow);
    }
    state.changed.notify_all();
  }
  if (state.resumePointChanged) state.resumePointChanged(resumePoint);
}

}  // namespace cheyu
