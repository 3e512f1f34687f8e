#pragma once
// Puts what the session store held back into the lists and the overdue set at start.
#include <optional>

#include "lists/overdue_set.h"
#include "lists/query_list.h"
#include "lists/segment_list.h"
#include "session/session_contents.h"
#include "text/text.h"

namespace cheyu {

// Fills the lists and the set from `contents` (replacing what they hold) and returns the log
// line "已恢复上次的数据：…个号段，…个号牌，其中…个可用", or nothing when nothing was stored.
std::optional<Text> RestoreSession(const SessionContents& contents, SegmentList& segments,
                                   QueryList& queries, OverdueSet& overdue);

}  // namespace cheyu
