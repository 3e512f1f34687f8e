#include "lists/result_kind.h"

#include <string>

#include "text/encoding.h"

namespace cheyu {

ResultKind ClassifyRow(const QueryRowView& row) {
  if (row.status == RowStatus::Available) return ResultKind::Available;
  if (row.status == RowStatus::Occupied) return ResultKind::Occupied;
  // A row a run still owes has no answer of that run yet, whatever an earlier run left on it.
  if (row.owed) return ResultKind::NotQueried;
  if (row.plateColour && row.plateColour->background == kColourOverdue) return ResultKind::Overdue;
  static const Text kFailed = "Err.失败"_gbk, kTokenFailed = "Token错误"_gbk;
  // Grey stays on a row whose query got no answer; a new run first clears every colour.
  if ((row.plateColour && row.plateColour->background == kColourQuerying) || row.answeredAt ||
      row.note == kFailed || row.note == kTokenFailed) {
    return ResultKind::NoResult;
  }
  return ResultKind::NotQueried;
}

const Text& ResultKindName(ResultKind kind) {
  static const std::array<Text, kResultKinds> kNames = {"可用"_gbk, "占用"_gbk, "逾期"_gbk,
                                                        "未得结果"_gbk, "未查询"_gbk};
  return kNames[static_cast<std::size_t>(kind)];
}

ResultCounts CountResults(const QueryList& list) {
  ResultCounts counts;
  list.Visit(
      [&](const QueryRowView& row) { ++counts.of[static_cast<std::size_t>(ClassifyRow(row))]; });
  return counts;
}

Text ResultCountsText(const ResultCounts& counts) {
  Text out;
  for (std::size_t k = 0; k < kResultKinds; ++k) {
    if (k) out += "  ";
    out += ResultKindName(static_cast<ResultKind>(k)) + "："_gbk + std::to_string(counts.of[k]);
  }
  return out;
}

}  // namespace cheyu
