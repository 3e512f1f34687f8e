#include "app/clicks/query_run_context.h"

#include <utility>

#include "query/credentials_provider.h"

namespace cheyu {

std::shared_ptr<const QueryRunContext> MakeQueryRunContext(
    const Settings& settings, QueryState& state, QueryList& list, const OverdueSet& overdue,
    std::shared_ptr<QueryPort> controls, StartThreadFn startThread,
    std::function<void(const Text&)> log, std::function<double()> steadySeconds) {
  return std::make_shared<const QueryRunContext>(QueryRunContext{
      state,
      list,
      overdue,
      std::make_shared<TokenEndpointCredentials>(settings.tokenEndpoint, settings.account,
                                                 settings.accountSecret),
      std::move(controls),
      settings.queryEndpoint,
      std::move(startThread),
      std::move(log),
      std::move(steadySeconds),
  });
}

std::shared_ptr<const QueryRunContext> MakeQueryRunContext(AppState& state,
                                                           std::shared_ptr<QueryPort> controls) {
  return MakeQueryRunContext(
      state.settings(), state.queryState(), state.queries(), state.overdueSet(),
      std::move(controls),
      [&state](std::function<void(std::stop_token)> routine) {
        state.StartWorker(std::move(routine));
      },
      [&state](const Text& line) { state.log().WriteLog(line); },
      [&clock = state.clock()] { return clock.SteadySeconds(); });
}

}  // namespace cheyu
