#pragma once
// The information fetch at start: the notice block in the log, the query lines in 组合框2, the
// release notice in 透明标签_公告.
#include <stop_token>
#include <string_view>
#include <vector>

#include "app/startup/shell_port.h"
#include "app/state/app_state.h"
#include "text/text.h"

namespace cheyu {

// The most query lines 组合框2 takes: a wild count from the service must not fill the selector
// with millions of entries.
inline constexpr int kMaxQueryLines = 10000;

// The leading decimal number of the line-count answer (after a UTF-8 byte-order mark, if any);
// 0 for a text without one.
int ParseLineCount(std::string_view answer);

// "   线路[ n ]" for n = 1 … count.
std::vector<Text> QueryLineEntries(int count);

// Runs on InitWorker after the region fill.
void InfoFetch(AppState& state, ShellPort& controls, std::stop_token stop = {});

}  // namespace cheyu
