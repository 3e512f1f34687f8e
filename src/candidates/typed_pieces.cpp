#include "candidates/typed_pieces.h"

#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {
namespace {

bool IsSeparator(std::string_view ch) {
  static const Text kSeparators[] = {"，"_gbk, "、"_gbk, "；"_gbk};
  if (ch == "," || ch == ";") return true;
  for (const Text& s : kSeparators) {
    if (ch == s) return true;
  }
  return false;
}

void AddPiece(std::string_view raw, std::vector<TypedPiece>& pieces) {
  std::string_view trimmed = TrimSpaces(raw);
  if (!raw.empty() && trimmed.empty()) return;  // spaces only
  pieces.push_back({trimmed, NarrowFullWidth(trimmed)});
}

}  // namespace

std::vector<TypedPiece> SplitTyped(std::string_view text) {
  std::vector<TypedPiece> pieces;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t len = CharLength(text, pos);
    if (IsSeparator(text.substr(pos, len))) {
      AddPiece(text.substr(start, pos - start), pieces);
      start = pos + len;
    }
    pos += len;
  }
  if (start < text.size()) AddPiece(text.substr(start), pieces);
  return pieces;
}

std::string_view CharacterAt(std::string_view text, std::size_t index) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t len = CharLength(text, pos);
    if (index-- == 0) return text.substr(pos, len);
    pos += len;
  }
  return {};
}

}  // namespace cheyu
