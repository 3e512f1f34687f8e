#include "app/clicks/result_guard.h"

#include <string>

#include "lists/result_kind.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

const Text& Title() {
  static const Text kTitle = "温馨提示："_gbk;
  return kTitle;
}

}  // namespace

std::size_t RowsWithResults(const QueryList& list) {
  const ResultCounts counts = CountResults(list);
  return list.Size() - counts[ResultKind::NotQueried];
}

bool DeleteAllClick(QueryList& list, const AskYesNoFn& ask) {
  if (const std::size_t n = RowsWithResults(list)) {
    if (!ask("列表中有"_gbk + std::to_string(n) + "个已查询的结果，确定全部删除吗？"_gbk, Title()))
      return false;
  }
  list.DeleteAll();
  return true;
}

bool StartQueryClick(const std::shared_ptr<const QueryRunContext>& context, const AskYesNoFn& ask) {
  if (const std::size_t n = RowsWithResults(context->list)) {
    if (!ask("重新查询将清除已有的"_gbk + std::to_string(n) + "个结果，确定吗？"_gbk, Title()))
      return false;
  }
  StartQueryRun(context);
  return true;
}

void DeleteKeyClick(QueryList& list, const AskYesNoFn& ask, MessagePort& messages) {
  std::size_t ticked = 0;
  list.Visit([&](const QueryRowView& row) { ticked += row.checked; });
  if (ticked == 0) {
    messages.ShowMessage(
        "没有勾选的号码，未删除任何号码。删除键只删除勾选的号码，选中（高亮）的行不会删除。"_gbk,
        Title(), MessageIcon::Information);
    return;
  }
  if (ask("确定删除勾选的"_gbk + std::to_string(ticked) + "个号码吗？"_gbk, Title()))
    list.DeleteTicked();
}

}  // namespace cheyu
