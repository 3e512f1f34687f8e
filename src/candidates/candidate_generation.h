#pragma once
// Expansion of ticked segments into candidate plates, kept when their digits hold a wanted group
// and no unwanted group.
#include <functional>
#include <string_view>
#include <vector>

#include "candidates/filter_port.h"
#include "candidates/pattern_rules.h"
#include "lists/query_list.h"
#include "lists/segment_list.h"
#include "text/text.h"

namespace cheyu {

// The digit groups of 编辑框1 / 编辑框2, cut as typed pieces are (typed_pieces.h): "8, " is the one
// group "8", "8,,68" holds an empty group, which occurs in every digit string.
std::vector<Text> SplitDigitGroups(std::string_view text);
// The refusal of a group that is not digits alone, naming `label` ("包含" or "不包含"), the group
// as typed, its character and that character's place; empty when every group can be read.
Text UnreadableDigitGroups(std::string_view text, std::string_view label);

// The province character of a region entry such as "北京-京A": the first two bytes after its
// last "-"; empty without a "-".
Text RegionPrefix(std::string_view regionEntry);

// The segment text before its first " ~"; empty when it holds none.
std::string_view SegmentTemplate(std::string_view segmentText);

// The candidate plates of one segment text, in value order, appended to `plates`: 100 values
// from the number its digits write, each tested on its digit string (exclude before include) and
// written into the digit positions after `prefix`. Values that need more digits than the template
// has are skipped. Nothing for a template shorter than six characters.
void ExpandSegment(std::string_view segmentText, std::string_view prefix,
                   const std::vector<Text>& include, const std::vector<Text>& exclude,
                   std::vector<Text>& plates);
// The same, each passing value then also tested by `rules` on the template's characters after
// its first one (the city letter).
void ExpandSegment(std::string_view segmentText, std::string_view prefix,
                   const std::vector<Text>& include, const std::vector<Text>& exclude,
                   const PatternRules& rules, std::vector<Text>& plates);

// The texts the click reads on the UI thread: 编辑框1, 编辑框2 and the current entry of 组合框1
// (empty when none is chosen).
struct FilterInputs {
  Text includeText;
  Text excludeText;
  Text regionEntry;
  Text patternText = {};  // 号码规律; empty: no rule
  // A time-stamped line of the operation log; may be empty.
  std::function<void(const Text&)> log = {};
};

// The candidates of each ticked segment row, in list order, as FilterWorker expands them:
// `take` gets the row and its plates. The list may grow while the harvest still appends, so it
// is read row by row.
void ExpandTickedSegments(
    const FilterInputs& inputs, const PatternRules& rules, const SegmentList& segments,
    const std::function<void(const SegmentRow&, const std::vector<Text>&)>& take);

// FilterWorker: the ticked segment rows, in list order, into query-list rows ("Id" 1-based,
// column 2 the release time); then the number of rows added goes to the log, the filter is over,
// the query list shown and "筛选完毕！" reported. Rules that cannot be read filter nothing: the
// click refuses them first.
void FilterWorker(const FilterInputs& inputs, const SegmentList& segments, QueryList& queries,
                  FilterPort& controls);

// What the click refuses, or empty: the first of 包含, 不包含 and 号码规律 that cannot be read.
Text UnreadableInput(const FilterInputs& inputs);

// Click on 超级按钮_筛选号牌: the filter is running, and the click hands FilterWorker to
// `startWorker`, which runs it on a new thread and returns at once. Input that cannot be read
// (UnreadableInput) is refused with its reason in an information box, and nothing is filtered.
using WorkerStarter = std::function<void(std::function<void()>)>;
void OnFilterClicked(const FilterInputs& inputs, const SegmentList& segments, QueryList& queries,
                     FilterPort& controls, const WorkerStarter& startWorker);

}  // namespace cheyu
