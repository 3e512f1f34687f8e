#pragma once
// What a query run came to, for its closing log line (and for any other view of the run).
#include <cstddef>

#include "query/query_state.h"
#include "text/text.h"

namespace cheyu {

struct QueryRunCounts {
  int available = 0;  // "ok"
  int occupied = 0;   // "已占用"
  int overdue = 0;    // found in the OverdueSet, not asked
  int failed = 0;  // no definite answer: "Token错误", "Err.失败", a message of the service or
                   // an empty plate ("号牌为空，未查询")
  int unqueried = 0;  // rows never started (the run was stopped)
  bool stoppedEarly = false;
};

// The counts of `run` over a list of `rows` rows; with the QueryState lock held.
QueryRunCounts CountsOf(const QueryRun& run, std::size_t rows);

// "本次查询：可用3，占用2，逾期1，失败0，全部查完", or "…，提前停止（未查询5）".
Text QueryRunSummary(const QueryRunCounts& counts);

}  // namespace cheyu
