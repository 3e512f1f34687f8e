#pragma once
// The query of one row: token, grey, overdue check, the POST to the query service and the
// recording of its answer; the completion step runs exactly once on every path.
#include <cstddef>
#include <functional>
#include <optional>

#include "query/query_run.h"

namespace cheyu {

// The next row for the thread of a worker that has just finished, decided at its completion step
// under the QueryState lock: a row already taken and counted in the run and in flight, or none,
// and then the thread ends.
using NextRowFn = std::function<std::optional<RowTicket>()>;

// Queries the row of `ticket`, already taken and counted in `run` and in the in-flight count.
// The answer goes to that row wherever list commands have moved it meanwhile, and nowhere once
// it is gone. At the completion step the thread asks `next` (when given) for its next row and
// returns it; with none, `slot` (the dispatcher's handle of this thread) is handed back so that
// the thread can be joined.
std::optional<RowTicket> QueryWorker(const QueryRunContext& context, QueryRun& run,
                                     const RowTicket& ticket, std::size_t slot,
                                     const NextRowFn& next = {});

}  // namespace cheyu
