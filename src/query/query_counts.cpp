#include "query/query_counts.h"

#include <string>

#include "text/encoding.h"

namespace cheyu {

QueryRunCounts CountsOf(const QueryRun& run, std::size_t rows) {
  QueryRunCounts counts;
  counts.available = run.available;
  counts.occupied = run.occupied;
  counts.overdue = run.overdue;
  counts.failed = run.failed;
  counts.unqueried = run.nextRow < rows ? static_cast<int>(rows - run.nextRow) : 0;
  counts.stoppedEarly = counts.unqueried > 0;
  return counts;
}

Text QueryRunSummary(const QueryRunCounts& c) {
  Text line = "本次查询：可用"_gbk + std::to_string(c.available) + "，占用"_gbk +
              std::to_string(c.occupied) + "，逾期"_gbk + std::to_string(c.overdue) + "，失败"_gbk +
              std::to_string(c.failed);
  if (c.stoppedEarly)
    return line + "，提前停止（未查询"_gbk + std::to_string(c.unqueried) + "）"_gbk;
  return line + "，全部查完"_gbk;
}

}  // namespace cheyu
