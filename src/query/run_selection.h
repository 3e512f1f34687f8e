#pragma once
// Which rows a query run takes on: all of them (开始查询), those still without a definite answer
// (查询未得结果的号码), or none beyond those already owed (继续查询).
#include <cstdint>
#include <vector>

#include "lists/query_list.h"

namespace cheyu {

enum class RunKind { All, Unanswered, Resume };

// The rows, in order, whose status is None and whose plate cell is not blue: never asked, owed,
// or answered "Token错误", "Err.失败" or a message of the service.
std::vector<std::uint32_t> UnansweredRows(const QueryList& list);

}  // namespace cheyu
