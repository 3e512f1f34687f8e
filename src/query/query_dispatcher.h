#pragma once
// The dispatcher of one query run: one worker per row, in row order, never more than two
// queries at once (late workers of a stopped run count too), until the rows are done or the run
// is stopped; then the buttons and the "查询结束！" box.
#include <memory>
#include <stop_token>

#include "query/query_run.h"

namespace cheyu {

// The longest the dispatcher waits before it looks again and trims the working set; a
// finishing worker or a stop wakes it at once.
inline constexpr int kDispatcherWaitMs = 200;

void QueryDispatcher(std::shared_ptr<const QueryRunContext> context, std::shared_ptr<QueryRun> run,
                     std::stop_token stop);

}  // namespace cheyu
