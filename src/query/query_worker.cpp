#include "query/query_worker.h"

#include <mutex>
#include <string>
#include <utility>

#include "net/http_request.h"
#include "query/query_protocol.h"
#include "query/run_outage.h"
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
  std::optional<RowTicket> NextRow() const { return nextRow_; }

 private:
  void Finish(std::unique_lock<std::mutex>& lock, bool mayGoOn) {
    (void)lock;
    done_ = true;
    QueryState& state = context_.state;
    if (state.current) {
      // 剩余查询数 is what the list still owes, also when a late worker of a stopped run settled
      // one of those rows.
      QueryRun& current = *state.current;
      const int owed = static_cast<int>(context_.list.OwedCount());
      if (owed != current.remaining || state.IsCurrent(run_)) {
        current.remaining = owed;
        context_.controls->SetRemainingText(std::to_string(owed));
      }
    }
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
  std::optional<RowTicket> nextRow_;
  bool done_ = false;
};

void WriteLine(const QueryRunContext& context, const Text& line) {
  if (!line.empty() && context.log) context.log(line);
}

RowAnswer Settled(std::optional<Colour> colour) {
  RowAnswer answer;
  answer.plateColour = colour;
  answer.answeredAt = AnswerTimeNow();
  return answer;
}

// Records the service's answer in the row and in the counters of the current run; holds the
// lock. The answer stays with its row also when its run was stopped or a newer run has started
// meanwhile: it is that row's answer all the same, and it settles a row the newer run owes.
void RecordAnswer(const QueryRunContext& context, const RowTicket& ticket,
                  const QueryAnswer& answer) {
  RowAnswer row = Settled(std::nullopt);
  switch (answer.kind) {
    case AnswerKind::Failure:
      row.note = "Err.失败"_gbk;
      break;
    case AnswerKind::Available:
      row.plateColour = kColourAvailable;
      row.status = RowStatus::Available;
      break;
    case AnswerKind::Occupied:
      row.plateColour = kColourOccupied;
      row.status = RowStatus::Occupied;
      break;
    case AnswerKind::Message:
      row.note = answer.text;
      break;
  }
  if (context.list.Answer(ticket, row) && answer.kind == AnswerKind::Available &&
      context.state.current) {
    QueryRun& current = *context.state.current;
    context.controls->SetAvailableText(std::to_string(++current.available));
  }
}

}  // namespace

std::optional<RowTicket> QueryWorker(const QueryRunContext& context, QueryRun& run,
                                     const RowTicket& ticket, std::size_t slot,
                                     const NextRowFn& next) {
  QueryState& state = context.state;
  Completion completion(context, run, slot, next);

  // An empty plate (an empty line of an imported file) is never sent: there is nothing to ask,
  // and the service's answer to it would be read as one about a plate.
  if (ticket.plate.empty()) {
    std::unique_lock lock(state.mutex);
    RowAnswer row = Settled(std::nullopt);
    row.note = "号牌为空，未查询"_gbk;
    context.list.Answer(ticket, row);
    completion.Complete(lock);
    return completion.NextRow();
  }

  ServiceOutcome tokenOutcome;
  Text token = context.credentials->FetchToken(&tokenOutcome);
  if (token.size() != kTokenLength) {
    std::unique_lock lock(state.mutex);
    Text line;
    if (tokenOutcome.reply != ServiceReply::Answered) {
      line = NoteServiceFault(context, run, {ticket, "Token错误"_gbk},
                              {QueryService::Token, tokenOutcome});
    } else {
      RowAnswer row = Settled(std::nullopt);
      row.note = "Token错误"_gbk;
      row.status = RowStatus::None;
      context.list.Answer(ticket, row);
    }
    completion.Complete(lock);
    lock.unlock();
    WriteLine(context, line);
    return completion.NextRow();
  }

  {
    std::lock_guard lock(state.mutex);
    RowAnswer grey;
    grey.plateColour = kColourQuerying;
    grey.end = TicketEnd::Keep;
    context.list.Answer(ticket, grey);
  }

  const Text& plate = ticket.plate;
  if (context.overdue.InOverdueSet(plate)) {
    std::unique_lock lock(state.mutex);
    context.list.Answer(ticket, Settled(kColourOverdue));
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
  const QueryAnswer read = ReadQueryAnswer(answer);
  const ServiceOutcome outcome =
      context.endpoint.empty() ? ServiceOutcome{} : OutcomeOfAnswer(headers);
  Text line;
  if (outcome.reply != ServiceReply::Answered) {
    Text text = read.kind == AnswerKind::Failure ? "Err.失败"_gbk : read.text;
    line =
        NoteServiceFault(context, run, {ticket, std::move(text)}, {QueryService::Query, outcome});
  } else {
    line = NoteServiceAnswered(context, run);
    RecordAnswer(context, ticket, read);
  }
  completion.Complete(lock);
  lock.unlock();
  WriteLine(context, line);
  return completion.NextRow();
}

}  // namespace cheyu
