#include "session/session_restore.h"

#include <algorithm>
#include <string>

#include "text/encoding.h"

namespace cheyu {

std::optional<Text> RestoreSession(const SessionContents& contents, SegmentList& segments,
                                   QueryList& queries, OverdueSet& overdue) {
  if (contents.segments.empty() && contents.queries.empty() && !contents.overdue) {
    return std::nullopt;
  }
  segments.Restore(contents.segments);
  queries.Restore(contents.queries);
  if (contents.overdue) overdue.Load(contents.overdue->entries);
  auto available =
      std::count_if(contents.queries.begin(), contents.queries.end(),
                    [](const QueryRowRecord& r) { return r.row.status == RowStatus::Available; });
  return "已恢复上次的数据："_gbk + std::to_string(contents.segments.size()) + "个号段，"_gbk +
         std::to_string(contents.queries.size()) + "个号牌，其中"_gbk + std::to_string(available) +
         "个可用"_gbk;
}

}  // namespace cheyu
