#pragma once
// What a query-list row stands at after the runs so far, read from its status, its plate colour
// and its column 2, for the counts, the status view and the table export.
#include <array>
#include <cstddef>

#include "lists/query_list.h"
#include "text/text.h"

namespace cheyu {

enum class ResultKind : std::uint8_t {
  Available,   // 可用: status Available
  Occupied,    // 占用: status Occupied
  Overdue,     // 逾期: plate painted blue, in the overdue set
  NoResult,    // 未得结果: queried without an answer (grey, a failure or message text)
  NotQueried,  // 未查询: owed by a run, or never queried
};
inline constexpr std::size_t kResultKinds = 5;

ResultKind ClassifyRow(const QueryRowView& row);

// "可用", "占用", "逾期", "未得结果", "未查询" (GBK).
const Text& ResultKindName(ResultKind kind);

struct ResultCounts {
  std::array<std::size_t, kResultKinds> of{};
  std::size_t operator[](ResultKind kind) const { return of[static_cast<std::size_t>(kind)]; }
};

ResultCounts CountResults(const QueryList& list);

// "可用：3  占用：2  逾期：1  未得结果：4  未查询：10" (GBK).
Text ResultCountsText(const ResultCounts& counts);

}  // namespace cheyu
