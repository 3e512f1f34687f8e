#pragma once
// What a query run works on, and the two handlers of the "查号" tab's buttons.
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "lists/overdue_set.h"
#include "lists/query_list.h"
#include "query/credentials_provider.h"
#include "query/query_port.h"
#include "query/query_state.h"
#include "query/run_selection.h"
#include "text/text.h"

namespace cheyu {

// Starts a routine on a thread owned by the process-wide state, which is joined at exit; the
// routine gets that thread's stop token. Returns at once.
using StartThreadFn = std::function<void(std::function<void(std::stop_token)>)>;

// Shared by the dispatcher and every worker of every run; the process-wide parts outlive all of
// them, the rest is kept alive by the threads that use it.
struct QueryRunContext {
  QueryState& state;
  QueryList& list;  // 超级列表框3
  const OverdueSet& overdue;
  std::shared_ptr<CredentialsProvider> credentials;
  std::shared_ptr<QueryPort> controls;
  Text endpoint;  // QueryEndpoint
  StartThreadFn startThread;
  std::function<void(const Text&)> log;  // a time-stamped log line; may be empty
  // Steady seconds for the retries of a paused run; empty: the system's steady clock.
  std::function<double()> steadySeconds;
};

// Click on 超级按钮_开始查询 (UI thread): every row is owed, without status, answer time or
// colour; sets the buttons, the counters and their labels, and starts the dispatcher.
// RunKind::Unanswered ("查询未得结果的号码") owes the rows without a definite answer as well,
// RunKind::Resume ("继续查询") owes nothing more: both then ask the owed rows, and every other
// colour and result stays. 剩余查询数 counts the owed rows. Nothing starts while a run is going,
// but 继续查询 during an outage pause retries at once.
void StartQueryRun(const std::shared_ptr<const QueryRunContext>& context,
                   RunKind kind = RunKind::All);

// A run that owes `rows` as well (new numbers 盯号 found) and asks the owed rows as 继续查询
// does: every other colour and result stays. False, with nothing started, while a run is going.
bool StartQueryRunOver(const std::shared_ptr<const QueryRunContext>& context,
                       std::vector<std::uint32_t> rows);

// The window opens with no run: 超级按钮_开始查询 takes clicks, 超级按钮_停止查询 does not.
void ShowNoRunYet(const QueryRunContext& context);

// Click on 超级按钮_停止查询 (UI thread): disables the stop button and ends the current run's
// starting of workers; the dispatcher wakes at once.
void StopQueryRun(const QueryRunContext& context);

}  // namespace cheyu
