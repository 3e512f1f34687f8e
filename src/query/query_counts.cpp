#include "query/query_counts.h"

#include <string>

#include "text/encoding.h"

namespace cheyu {

Text QueryRunSummary(const ResultCounts& counts, std::size_t owed) {
  Text line = "本次查询结束："_gbk + ResultCountsText(counts);
  if (owed == 0) return line + "，全部查完"_gbk;
  return line + "，"_gbk + std::to_string(owed) + "个未查询，可点继续查询接着查"_gbk;
}

}  // namespace cheyu
