#pragma once
// The closing line of a query run: the list's rows counted as the counts line counts them.
#include "lists/result_kind.h"
#include "text/text.h"

namespace cheyu {

// "本次查询结束：可用：3  占用：2  逾期：1  未得结果：4  未查询：0，全部查完", or "…，N个未查询，
// 可点继续查询接着查" while rows are owed.
Text QueryRunSummary(const ResultCounts& counts, std::size_t owed);

}  // namespace cheyu
