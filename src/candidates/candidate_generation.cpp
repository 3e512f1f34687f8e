#include "candidates/candidate_generation.h"

#include <algorithm>

#include "candidates/typed_pieces.h"
#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {
namespace {

constexpr std::size_t kMinimumTemplateCharacters = 6;
constexpr int kValuesPerSegment = 100;

// Adds one to a digit string in place; false when the value no longer fits its digits.
bool Increment(Text& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return true;
    }
    digits[i] = '0';
  }
  return false;
}

bool PassesDigitFilter(std::string_view digits, const std::vector<Text>& include,
                       const std::vector<Text>& exclude) {
  for (const Text& piece : exclude) {
    if (ContainsGbk(digits, piece)) return false;
  }
  if (include.empty()) return true;
  for (const Text& piece : include) {
    if (ContainsGbk(digits, piece)) return true;
  }
  return false;
}

}  // namespace

std::vector<Text> SplitDigitGroups(std::string_view text) {
  std::vector<Text> pieces;
  for (TypedPiece& piece : SplitTyped(text)) pieces.push_back(std::move(piece.text));
  return pieces;
}

Text UnreadableDigitGroups(std::string_view text, std::string_view label) {
  for (const TypedPiece& piece : SplitTyped(text)) {
    for (std::size_t i = 0; i < piece.text.size(); ++i) {
      // The pieces are read one byte a character as long as they are digits.
      if (piece.text[i] >= '0' && piece.text[i] <= '9') continue;
      return Text(label) + "“"_gbk + Text(piece.typed) + "”的第"_gbk + std::to_string(i + 1) +
             "个字符“"_gbk + Text(CharacterAt(piece.typed, i)) +
             "”无法识别：包含与不包含只能填数字，用逗号分隔"_gbk;
    }
  }
  return {};
}

Text UnreadableInput(const FilterInputs& inputs) {
  Text error = UnreadableDigitGroups(inputs.includeText, "包含"_gbk);
  if (error.empty()) error = UnreadableDigitGroups(inputs.excludeText, "不包含"_gbk);
  if (error.empty()) PatternRules::Parse(inputs.patternText, &error);
  return error;
}

Text RegionPrefix(std::string_view regionEntry) {
  std::size_t dash = regionEntry.rfind('-');
  if (dash == std::string_view::npos) return {};
  return Text(regionEntry.substr(dash + 1, 2));
}

std::string_view SegmentTemplate(std::string_view segmentText) {
  std::size_t end = segmentText.find(" ~");
  if (end == std::string_view::npos) return {};
  return segmentText.substr(0, end);
}

void ExpandSegment(std::string_view segmentText, std::string_view prefix,
                   const std::vector<Text>& include, const std::vector<Text>& exclude,
                   std::vector<Text>& plates) {
  static const PatternRules kNoRules;
  ExpandSegment(segmentText, prefix, include, exclude, kNoRules, plates);
}

void ExpandSegment(std::string_view segmentText, std::string_view prefix,
                   const std::vector<Text>& include, const std::vector<Text>& exclude,
                   const PatternRules& rules, std::vector<Text>& plates) {
  std::string_view pattern = SegmentTemplate(segmentText);
  std::size_t characters = 0;
  std::vector<std::size_t> digitOffsets;
  for (std::size_t pos = 0; pos < pattern.size();) {
    std::size_t len = CharLength(pattern, pos);
    if (len == 1 && pattern[pos] >= '0' && pattern[pos] <= '9') digitOffsets.push_back(pos);
    ++characters;
    pos += len;
  }
  if (characters < kMinimumTemplateCharacters) return;

  // The digit string starts as the digits written (so S keeps its leading zeros) and counts up.
  Text digits;
  for (std::size_t offset : digitOffsets) digits.push_back(pattern[offset]);
  Text plate = Text(prefix).append(pattern);
  const std::size_t partStart = prefix.size() + CharLength(pattern, 0);
  // The rules are decided once for each run of values that share all digits but the last two
  // (one run, or two where the values pass a hundred), then looked up per value.
  const std::size_t n = digits.size();
  const std::size_t firstLength = CharLength(pattern, 0);
  auto offsetInPart = [&](std::size_t i) {
    return digitOffsets[i] >= firstLength ? digitOffsets[i] - firstLength : std::string_view::npos;
  };
  const std::size_t lowAt = n >= 1 ? offsetInPart(n - 1) : std::string_view::npos;
  const std::size_t highAt = n >= 2 ? offsetInPart(n - 2) : std::string_view::npos;
  const bool lookUp = !rules.Empty();
  PatternRules::DigitPairVerdicts verdicts;
  for (int k = 0; k < kValuesPerSegment; ++k) {
    if (k > 0 && !Increment(digits)) break;
    if (lookUp && (k == 0 || (n >= 2 && digits[n - 1] == '0' && digits[n - 2] == '0'))) {
      for (std::size_t i = 0; i < n; ++i) plate[prefix.size() + digitOffsets[i]] = digits[i];
      verdicts = rules.VerdictsOnDigits(std::string_view(plate).substr(partStart), highAt, lowAt);
    }
    if (!PassesDigitFilter(digits, include, exclude)) continue;
    if (lookUp) {
      const unsigned high = n >= 2 ? static_cast<unsigned>(digits[n - 2] - '0') : 0;
      const unsigned low = n >= 1 ? static_cast<unsigned>(digits[n - 1] - '0') : 0;
      if (!verdicts.Passes(high, low)) continue;
    }
    for (std::size_t i = 0; i < n; ++i) plate[prefix.size() + digitOffsets[i]] = digits[i];
    plates.push_back(plate);
  }
}

void ExpandTickedSegments(
    const FilterInputs& inputs, const PatternRules& rules, const SegmentList& segments,
    const std::function<void(const SegmentRow&, const std::vector<Text>&)>& take) {
  const std::vector<Text> include = SplitDigitGroups(inputs.includeText);
  const std::vector<Text> exclude = SplitDigitGroups(inputs.excludeText);
  const Text prefix = RegionPrefix(inputs.regionEntry);
  std::vector<Text> plates;
  for (std::size_t r = 0;; ++r) {
    std::optional<SegmentRow> row = segments.Row(r);
    if (!row) break;
    if (!row->checked) continue;
    plates.clear();
    ExpandSegment(row->segment, prefix, include, exclude, rules, plates);
    take(*row, plates);
  }
}

void FilterWorker(const FilterInputs& inputs, const SegmentList& segments, QueryList& queries,
                  FilterPort& controls) {
  std::optional<PatternRules> rules = PatternRules::Parse(inputs.patternText, nullptr);
  if (!rules) rules.emplace();
  std::size_t added = 0;
  ExpandTickedSegments(inputs, *rules, segments,
                       [&](const SegmentRow& row, const std::vector<Text>& plates) {
                         queries.Append(plates, row.releaseTime, RowNumbering::OneBased);
                         added += plates.size();
                       });
  if (inputs.log) inputs.log("筛选完毕，新增"_gbk + std::to_string(added) + "个待查号牌"_gbk);
  controls.SetFilterRunning(false);
  controls.ShowQueryList();
  controls.ShowMessage("筛选完毕！"_gbk, "温馨提示："_gbk, MessageIcon::Information);
}

void OnFilterClicked(const FilterInputs& inputs, const SegmentList& segments, QueryList& queries,
                     FilterPort& controls, const WorkerStarter& startWorker) {
  if (Text error = UnreadableInput(inputs); !error.empty()) {
    controls.ShowMessage(error, "温馨提示："_gbk, MessageIcon::Information);
    return;
  }
  controls.SetFilterRunning(true);
  startWorker([inputs, &segments, &queries, &controls] {
    FilterWorker(inputs, segments, queries, controls);
  });
}

}  // namespace cheyu
