#pragma once
// The clicks that would wipe answered results ask first: 全部删除, a new 开始查询 and the Delete
// key of 超级列表框3. The window only shows the question (否 chosen by default) and the box.
#include <cstddef>
#include <functional>
#include <memory>

#include "lists/query_list.h"
#include "query/query_run.h"
#include "text/message_port.h"
#include "text/text.h"

namespace cheyu {

// A question with the buttons 是 and 否 (否 the default); true for 是.
using AskYesNoFn = std::function<bool(const Text& text, const Text& title)>;

// The rows that hold a result of a query: every row but those counted 未查询.
std::size_t RowsWithResults(const QueryList& list);

// "全部删除": deletes every row (and every colour); with rows holding results only after "列表中
// 有N个已查询的结果，确定全部删除吗？" was answered 是. True when the rows were deleted.
bool DeleteAllClick(QueryList& list, const AskYesNoFn& ask);

// 超级按钮_开始查询: a new run over every row, which clears every result; with rows holding results
// only after "重新查询将清除已有的N个结果，确定吗？" was answered 是. True when the run started.
bool StartQueryClick(const std::shared_ptr<const QueryRunContext>& context, const AskYesNoFn& ask);

// The Delete key on 超级列表框3 deletes the ticked rows ("删除选中") after a question naming how
// many; with none ticked it says that only ticked rows are deleted (highlighted rows are not)
// and deletes nothing.
void DeleteKeyClick(QueryList& list, const AskYesNoFn& ask, MessagePort& messages);

}  // namespace cheyu
