#pragma once
// The outage pause of a query run: rows that fail in a row for the same cause of an outside
// service (no connection, an HTTP error, the token refused) are not failures of those rows.
// After kOutageStreak of them the run starts no row and waits, the rows of the streak owed
// again, and retries by itself at growing intervals; a row that failed alone (the service
// answered the next one) keeps its failure text.
//
// Every function here is called with the QueryState lock held; a returned line is for the log,
// to be written once the lock is given back (empty: nothing to write).
#include <cstddef>

#include "query/query_run.h"
#include "text/text.h"

namespace cheyu {

// Two queries run at once, so one short hiccup of a service can fail two rows together; a third
// failure in a row means the service failed again after that.
inline constexpr std::size_t kOutageStreak = 3;

// Seconds from a pause to its retry: the first pause, the second, …; the last one repeats. A
// blip is over within seconds, a restart of a service within a minute or so; beyond that one
// query every five minutes tells when it is back without burdening it.
inline constexpr double kRetryIntervals[] = {10, 30, 60, 300};
double RetryInterval(int retriesSoFar);

// The steady time of the run's clock, in seconds.
double RunClockNow(const QueryRunContext& context);

// Row `failed` of `run` got no answer because of `fault`.
Text NoteServiceFault(const QueryRunContext& context, QueryRun& run, HeldFailure failed,
                      const ServiceFault& fault);
// The query service answered a row of `run`: the rows of the streak failed alone, and a paused
// or retrying run goes on.
Text NoteServiceAnswered(const QueryRunContext& context, QueryRun& run);
// The rows of the streak show their failure texts (the run ends, or the cause changed).
void SettleStreak(const QueryRunContext& context, QueryRun& run);

// A paused run retries now (继续查询 during the pause).
void RetryNow(const QueryRunContext& context, QueryRun& run);
// A paused run whose retry time has come starts one row to see whether the service is back.
// True when it did.
bool RetryIfDue(const QueryRunContext& context, QueryRun& run);

// Seconds until the retry of a paused run (never below 0).
double SecondsToRetry(const QueryRunContext& context, const QueryRun& run);

// The row's time of answer: seconds since 1970 UTC.
std::uint32_t AnswerTimeNow();

}  // namespace cheyu
