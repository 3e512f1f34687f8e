#include "app/watch/wanted_numbers.h"

#include "candidates/candidate_generation.h"
#include "candidates/typed_pieces.h"
#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {

std::optional<WantedNumbers> WantedNumbers::Read(const Text& include, const Text& exclude,
                                                 const Text& pattern) {
  if (!UnreadableInput({include, exclude, {}, pattern}).empty()) return std::nullopt;
  WantedNumbers wanted;
  wanted.include_ = SplitDigitGroups(include);
  wanted.exclude_ = SplitDigitGroups(exclude);
  for (const TypedPiece& piece : SplitTyped(pattern)) {
    if (piece.text.empty()) continue;
    if (auto rule = PatternRules::Parse(piece.typed, nullptr)) {
      wanted.rules_.emplace_back(Text(piece.typed), std::move(*rule));
    }
  }
  return wanted;
}

std::optional<Text> WantedNumbers::WhyWanted(const Text& plate) const {
  // The province character goes first; the digit groups are looked for in the rest, the rules
  // in what follows the letter.
  const std::size_t afterProvince = plate.empty() ? 0 : CharLength(plate, 0);
  const std::string_view rest = std::string_view(plate).substr(afterProvince);
  Text digits;
  for (char c : rest) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  for (const Text& piece : exclude_) {
    if (ContainsGbk(digits, piece)) return std::nullopt;
  }
  Text why;
  if (!include_.empty()) {
    const Text* hit = nullptr;
    for (const Text& piece : include_) {
      if (ContainsGbk(digits, piece)) {
        hit = &piece;
        break;
      }
    }
    if (!hit) return std::nullopt;
    why = "包含"_gbk + *hit;
  }
  if (!rules_.empty()) {
    const std::string_view part = rest.empty() ? rest : rest.substr(CharLength(rest, 0));
    for (const auto& [typed, rule] : rules_) {
      if (rule.Matches(part)) return "符合规律"_gbk + typed;
    }
    return std::nullopt;
  }
  return why;
}

}  // namespace cheyu
