#pragma once
// The query of one row: token, grey, overdue check, the POST to the query service and the
// recording of its answer; the completion step runs exactly once on every path.
#include <cstddef>

#include "query/query_run.h"

namespace cheyu {

// Runs on its own thread, already counted in `run` and in the in-flight count. `slot` is the
// dispatcher's handle of this thread, handed back at completion so that it can be joined.
void QueryWorker(const QueryRunContext& context, QueryRun& run, std::size_t row, std::size_t slot);

}  // namespace cheyu
