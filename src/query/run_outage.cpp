/*
 * Tells rows that failed alone from rows caught in an outage. NoteServiceFault gathers failures of
 * one cause in the run's streak; when the streak reaches kOutageStreak it gives those rows back to
 * the list and pauses the run. RetryIfDue turns a pause that has run out into probing, during
 * which one more fault pauses the run again and an answer, through NoteServiceAnswered, returns it
 * to normal.
 */
#include "query/run_outage.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <string>

#include "text/encoding.h"

namespace cheyu {
namespace {

// "10秒", "1分钟", "5分钟".
Text IntervalText(double seconds) {
  const long s = static_cast<long>(seconds);
  if (s < 60) return std::to_string(s) + "秒"_gbk;
  return std::to_string(s / 60) + "分钟"_gbk;
}

void SettleAsFailure(const QueryRunContext& context, const HeldFailure& failed) {
  RowAnswer answer;
  answer.status = RowStatus::None;
  answer.note = failed.text;
  answer.answeredAt = AnswerTimeNow();
  context.list.Answer(failed.ticket, answer);
}

void GiveBack(const QueryRunContext& context, const RowTicket& ticket) {
  RowAnswer answer;
  answer.end = TicketEnd::GiveBack;
  context.list.Answer(ticket, answer);
}

// Reads `retries` before raising it, so the first pause of an outage waits 10 seconds and the
// second 30. Rows must be given back before this call, because the log line counts from OwedCount:
// 20 rows at the start with 15 still owed are reported as 5 done.
Text Pause(const QueryRunContext& context, QueryRun& run, const ServiceFault& fault) {
  const double wait = RetryInterval(run.retries);
  run.paused = true;
  run.probing = false;
  run.retryAt = RunClockNow(context) + wait;
  ++run.retries;
  run.pauseReason = FaultText(fault);
  run.streakCause.reset();
  run.remaining = static_cast<int>(context.list.OwedCount());
  context.state.changed.notify_all();
  const int done = std::max(0, run.total - run.remaining);
  return run.pauseReason + "，查询已暂停：已查完"_gbk + std::to_string(done) + "个，"_gbk +
         std::to_string(run.remaining) + "个等待；"_gbk + IntervalText(wait) +
         "后自动重试（继续查询：立即重试，停止查询：不再等待）"_gbk;
}

}  // namespace

double RetryInterval(int retriesSoFar) {
  // Four intervals make `last` 3, so a count of 3 gives 300 seconds and a later one, say 7, is
  // clamped to the same.
  const int last = static_cast<int>(std::size(kRetryIntervals)) - 1;
  return kRetryIntervals[std::clamp(retriesSoFar, 0, last)];
}

double RunClockNow(const QueryRunContext& context) {
  if (context.steadySeconds) return context.steadySeconds();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint32_t AnswerTimeNow() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

Text NoteServiceFault(const QueryRunContext& context, QueryRun& run, HeldFailure failed,
                      const ServiceFault& fault) {
  // A run that has been stopped waits for nothing: its rows show what happened.
  if (!run.running || !context.state.IsCurrent(run)) {
    SettleAsFailure(context, failed);
    return {};
  }
  if (run.paused) {
    // This worker was already under way when the pause began: its row is owed again, while the
    // wait and the retry count stay as they are.
    GiveBack(context, failed.ticket);
    return {};
  }
  if (run.probing) {
    // The retry found the service still out: wait again, longer.
    GiveBack(context, failed.ticket);
    return Pause(context, run, fault);
  }
  // Only failures of one cause add up: after two unreachable rows, an HTTP 500 settles those two
  // and starts a new streak of one.
  if (run.streakCause && !(*run.streakCause == fault)) SettleStreak(context, run);
  run.streakCause = fault;
  run.streak.push_back(std::move(failed));
  if (run.streak.size() < kOutageStreak) return {};
  for (const HeldFailure& row : run.streak) GiveBack(context, row.ticket);
  run.streak.clear();
  return Pause(context, run, fault);
}

Text NoteServiceAnswered(const QueryRunContext& context, QueryRun& run) {
  SettleStreak(context, run);
  if (!context.state.IsCurrent(run) || (run.retries == 0 && !run.paused)) return {};
  Text line = run.pauseReason + "，现已恢复，查询继续"_gbk;
  run.retries = 0;
  run.probing = false;
  run.pauseReason.clear();
  if (run.paused) {
    // An answer that was still on its way: the service is back.
    run.paused = false;
    // Rows given back may lie before the cursor, so the search starts again from the top.
    run.cursor = 0;
    context.state.changed.notify_all();
  }
  return line;
}

void SettleStreak(const QueryRunContext& context, QueryRun& run) {
  for (const HeldFailure& row : run.streak) SettleAsFailure(context, row);
  run.streak.clear();
  run.streakCause.reset();
}

void RetryNow(const QueryRunContext& context, QueryRun& run) {
  if (!run.paused) return;
  run.retryAt = RunClockNow(context);
  context.state.changed.notify_all();
}

bool RetryIfDue(const QueryRunContext& context, QueryRun& run) {
  if (!run.paused || RunClockNow(context) < run.retryAt) return false;
  // `retries` is kept, so a failed probe gets the next interval; NoteServiceAnswered sets it back
  // to 0.
  run.paused = false;
  run.probing = true;
  run.cursor = 0;  // the rows given back come first
  return true;
}

double SecondsToRetry(const QueryRunContext& context, const QueryRun& run) {
  return std::max(0.0, run.retryAt - RunClockNow(context));
}

}  // namespace cheyu
