#pragma once
// What a query run of the "查号" tab works on, put together from the settings: the window and the
// command line both get their runs from here.
#include <memory>

#include "app/settings/settings.h"
#include "app/state/app_state.h"
#include "query/query_run.h"

namespace cheyu {

// The run over `list` with the service addresses and account of `settings`; the threads come
// from `startThread`, the log lines go to `log`; the retries of a paused run wait on
// `steadySeconds` (empty: the system's steady clock).
std::shared_ptr<const QueryRunContext> MakeQueryRunContext(
    const Settings& settings, QueryState& state, QueryList& list, const OverdueSet& overdue,
    std::shared_ptr<QueryPort> controls, StartThreadFn startThread,
    std::function<void(const Text&)> log, std::function<double()> steadySeconds = {});

// The run of the main window: over the lists of `state`, on its workers, into its log.
std::shared_ptr<const QueryRunContext> MakeQueryRunContext(AppState& state,
                                                           std::shared_ptr<QueryPort> controls);

}  // namespace cheyu
