#pragma once
// The query of one row: token, grey, overdue check, the POST to the query service and the
// recording of its answer; the completion step runs exactly once on every path.
#include <cstddef>
#include <functional>
#include <optional>

#include "query/query_run.h"

namespace cheyu {

// The next row for the thread of a worker that has just finished, decided at its completion step
// under the QueryState lock: a row already counted in the run and in flight, or none, and then
// the thread ends.
using NextRowFn = std::function<std::optional<std::size_t>()>;

// Queries `row`, already counted in `run` and in the in-flight count. At the completion step the
// thread asks `next` (when given) for its next row and returns it; with none, `slot` (the
// dispatcher's handle of this thread) is handed back so that the thread can be joined.
std::optional<std::size_t> QueryWorker(const QueryRunContext& context, QueryRun& run,
                                       std::size_t row, std::size_t slot,
                                       const NextRowFn& next = {});

}  // namespace cheyu
