#pragma once
// Which rows a query run goes over: all of them (开始查询), those still without a definite
// answer (查询未得结果的号码), or those a stopped run had not started yet (继续查询).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lists/query_list.h"
#include "query/query_state.h"

namespace cheyu {

enum class RunKind { All, Unanswered, Resume };

// The rows, in order, whose status is None and whose plate cell is not blue: never asked, or
// answered "Token错误", "Err.失败" or a message of the service.
std::vector<std::uint32_t> UnansweredRows(const QueryList& list);

// The rows of `stopped` that it had not started, in order; `listSize` is the list's row count
// now. Empty for a run that started every row.
std::vector<std::uint32_t> RowsNotStarted(const QueryRun& stopped, std::size_t listSize);

// The row at place `place` of `run` (with the QueryState lock held).
inline std::size_t RowAt(const QueryRun& run, std::size_t place) {
  return run.wholeList ? place : run.plan[place];
}

}  // namespace cheyu
