#include "query/query_worker.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "net/http_request.h"
#include "query/query_protocol.h"
#include "query/service_outcome.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

// The completion step: once per worker, under the lock. Runs from the destructor too, so that a
// worker that ends by an exception still gives back its place (and its thread ends).
class Completion {
 public:
  Completion(const QueryRunContext& context, QueryRun& run, std::size_t slot, const NextRowFn& next)
      : context_(context), run_(run), slot_(slot), next_(next) {}
  ~Completion() {
    if (!done_) {
      std::unique_lock lock(context_.state.mutex);
      Finish(lock, false);
    }
  }
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;

  // `lock` holds the QueryState lock.
  void Complete(std::unique_lock<std::mutex>& lock) { Finish(lock, true); }

  // The row this thread goes on with, if any.
  std::optional<std::size_t> NextRow() const { return nextRow_; }

 private:
  void Finish(std::unique_lock<std::mutex>& lock, bool mayGoOn) {
    (void)lock;
    done_ = true;
    QueryState& state = context_.state;
    --run_.remaining;
    if (state.IsCurrent(run_)) context_.controls->SetRemainingText(std::to_string(run_.remaining));
    --run_.active;
    --state.inFlight;
    // Taking the next row in the same hold of the lock keeps the place without waking anyone.
    if (mayGoOn && next_) nextRow_ = next_();
    if (nextRow_) return;
    run_.finishedSlots.push_back(slot_);
    state.changed.notify_all();
  }

  const QueryRunContext& context_;
  QueryRun& run_;
  std::size_t slot_;
  const NextRowFn& next_;
  std::optional<std::size_t> nextRow_;
  bool done_ = false;
};

// The line of an outage of `service` the first time its cause comes up in the run, empty
// otherwise; holds the lock. It is written once the lock is given back.
Text NoteOutage(QueryRun& run, QueryService service, const ServiceOutcome& outcome) {
  if (outcome.reply == ServiceReply::Answered) return {};
  const unsigned cause = 1u << (2 * static_cast<unsigned>(service) +
                                (outcome.reply == ServiceReply::HttpError ? 1 : 0));
  if (run.outagesLogged & cause) return {};
  run.outagesLogged |= cause;
  return OutageLine(service, outcome);
}

void WriteOutage(const QueryRunContext& context, const Text& line) {
  if (!line.empty() && context.log) context.log(line);
}

// The answer's time on the row (seconds since 1970 UTC).
void StampAnswer(const QueryRunContext& context, std::size_t row) {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  context.list.SetAnsweredAt(
      row,
      static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
}

void Paint(const QueryRunContext& context, std::size_t row, Colour background) {
  context.list.SetCellColour(row, kPlateColumn, kColourBlack, background);
}

// Records the service's answer in the row and the counters; holds the lock. A worker whose run
// is no longer the newest leaves the row alone: the newer run has reset it and queries it again.
void RecordAnswer(const QueryRunContext& context, QueryRun& run, std::size_t row,
                  const QueryAnswer& answer) {
  const bool current = context.state.IsCurrent(run);
  if (current) StampAnswer(context, row);
  switch (answer.kind) {
    case AnswerKind::Failure:
      ++run.failed;
      if (current) context.list.SetNote(row, "Err.失败"_gbk);
      break;
    case AnswerKind::Available:
      ++run.available;
      if (current) {
        context.controls->SetAvailableText(std::to_string(run.available));
        Paint(context, row, kColourAvailable);
        context.list.SetStatus(row, RowStatus::Available);
      }
      break;
    case AnswerKind::Occupied:
      ++run.occupied;
      if (current) {
        Paint(context, row, kColourOccupied);
        context.list.SetStatus(row, RowStatus::Occupied);
      }
      break;
    case AnswerKind::Message:
      ++run.failed;
      if (current) context.list.SetNote(row, answer.text);
      break;
  }
}

}  // namespace

std::optional<std::size_t> QueryWorker(const QueryRunContext& context, QueryRun& run,
                                       std::size_t row, std::size_t slot, const NextRowFn& next) {
  QueryState& state = context.state;
  Completion completion(context, run, slot, next);

  // An empty plate (an empty line of an imported file) is never sent: there is nothing to ask,
  // and the service's answer to it would be read as one about a plate.
  if (context.list.Plate(row).empty()) {
    std::unique_lock lock(state.mutex);
    ++run.failed;
    if (state.IsCurrent(run)) {
      StampAnswer(context, row);
      context.list.SetNote(row, "号牌为空，未查询"_gbk);
    }
    completion.Complete(lock);
    return completion.NextRow();
  }

  ServiceOutcome tokenOutcome;
  Text token = context.credentials->FetchToken(&tokenOutcome);
  if (token.size() != kTokenLength) {
    std::unique_lock lock(state.mutex);
    ++run.failed;
    const Text outage = NoteOutage(run, QueryService::Token, tokenOutcome);
    if (state.IsCurrent(run)) {
      StampAnswer(context, row);
      context.list.SetNote(row, "Token错误"_gbk);
      context.list.SetStatus(row, RowStatus::None);
    }
    completion.Complete(lock);
    lock.unlock();
    WriteOutage(context, outage);
    return completion.NextRow();
  }

  {
    std::lock_guard lock(state.mutex);
    if (state.IsCurrent(run)) Paint(context, row, kColourQuerying);
  }

  const Text plate = context.list.Plate(row);
  if (context.overdue.InOverdueSet(plate)) {
    std::unique_lock lock(state.mutex);
    ++run.overdue;
    if (state.IsCurrent(run)) {
      StampAnswer(context, row);
      Paint(context, row, kColourOverdue);
    }
    completion.Complete(lock);
    return completion.NextRow();
  }

  const Text body = BuildQueryBody(plate, context.credentials->Account(), token,
                                   context.controls->CurrentLineIndex());
  // The header block only tells an outage apart from an answer; the request is as before.
  Text headers;
  const Bytes answer = context.endpoint.empty() ? Bytes()
                                                : HttpRequest(context.endpoint, kHttpPost, body,
                                                              nullptr, nullptr, {}, &headers);

  std::unique_lock lock(state.mutex);
  const Text outage = context.endpoint.empty()
                          ? Text()
                          : NoteOutage(run, QueryService::Query, OutcomeOfAnswer(headers));
  RecordAnswer(context, run, row, ReadQueryAnswer(answer));
  completion.Complete(lock);
  lock.unlock();
  WriteOutage(context, outage);
  return completion.NextRow();
}

}  // namespace cheyu
