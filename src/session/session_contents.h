#pragma once
// What the session store keeps of the user's work: both lists with their results, the overdue
// numbers of the last harvest and the inputs of the main window.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "lists/query_list.h"
#include "lists/segment_list.h"
#include "session/choice_tables.h"
#include "text/text.h"

namespace cheyu {

// The inputs a user expects back: 组合框1, 编辑框1 (包含), 编辑框2 (不包含), 组合框2, the tab
// of 选择夹2, 编辑框_号码规律, 组合框_显示 and 组合框_排序, and the folders the number-file and
// the table-export dialogs opened last. An index of -1 means none.
struct SessionInputs {
  int region = -1;
  Text include;
  Text exclude;
  int queryLine = -1;
  int tab = -1;
  Text pattern{};
  int show = -1;
  int order = -1;
  std::string numberFolder{};  // UTF-8; empty: the dialog's first folder
  std::string tableFolder{};   // UTF-8
  friend bool operator==(const SessionInputs&, const SessionInputs&) = default;
};

// The OverdueSet with the authority (glbm), plate type (hpzl) and day it was harvested for.
struct OverdueRecord {
  Text authority;
  Text plateType;
  Text day;
  std::vector<Text> entries;
  friend bool operator==(const OverdueRecord&, const OverdueRecord&) = default;
};

struct SessionContents {
  std::vector<SegmentRow> segments;
  std::vector<QueryRowRecord> queries;
  std::optional<OverdueRecord> overdue;
  std::optional<SessionInputs> inputs;
  ChoiceRecord choice;  // the starred plates and 我的数字
};

}  // namespace cheyu
