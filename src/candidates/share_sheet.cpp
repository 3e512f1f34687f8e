#include "candidates/share_sheet.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {
namespace {

constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) { return b << 16 | g << 8 | r; }

// The sheet's measures, in pixels: a plate is drawn 84 high (264 wide, 288 for a new-energy
// one), about the size it has on a phone's chat screen.
constexpr int kSheetWidth = 640;
constexpr int kMargin = 24;
constexpr int kPlateHeight = 84;
constexpr int kRowsTop = 100;
constexpr int kRowHeight = 110;
constexpr int kTextLeft = 336;
constexpr Colour kTitleColour = Rgb(0x20, 0x20, 0x20);
constexpr Colour kMutedColour = Rgb(0x60, 0x60, 0x60);
constexpr Colour kNoteColour = Rgb(0x33, 0x33, 0x33);

bool FileNameCharacter(std::string_view character) {
  if (character.size() != 1) return true;
  const unsigned char c = static_cast<unsigned char>(character[0]);
  if (c < 0x20 || c == 0x7f) return false;
  return std::string_view("\\/:*?\"<>|").find(static_cast<char>(c)) == std::string_view::npos;
}

std::string Digits(int value, int width) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
  return buffer;
}

}  // namespace

std::vector<StarredPlate> StarredResults(const Shortlist& shortlist, const QueryList& list) {
  std::vector<StarredPlate> out;
  for (ShortlistEntry& entry : shortlist.Entries()) {
    out.push_back({std::move(entry.plate), std::move(entry.note), std::nullopt});
  }
  std::unordered_map<std::string_view, std::size_t> at;
  for (std::size_t i = 0; i < out.size(); ++i) at.emplace(out[i].plate, i);
  if (at.empty()) return out;
  list.Visit([&](const QueryRowView& row) {
    auto it = at.find(TrimSpaces(row.plate));
    if (it == at.end()) return;
    std::optional<ResultKind>& result = out[it->second].result;
    if (!result || *result == ResultKind::NotQueried) result = ClassifyRow(row);
  });
  return out;
}

Text StatusText(const std::optional<ResultKind>& result) {
  return result ? ResultKindName(*result) : "不在列表中"_gbk;
}

Colour StatusColour(const std::optional<ResultKind>& result) {
  if (!result) return kMutedColour;
  switch (*result) {
    case ResultKind::Available:
      return Rgb(0x1a, 0x9c, 0x2e);
    case ResultKind::Occupied:
      return Rgb(0xd0, 0x20, 0x20);
    case ResultKind::Overdue:
      return Rgb(0x1f, 0x4e, 0xd8);
    case ResultKind::NoResult:
    case ResultKind::NotQueried:
      break;
  }
  return kMutedColour;
}

ShareSheet LayOutShareSheet(const std::vector<StarredPlate>& plates, const Text& region,
                            SheetDate date) {
  ShareSheet sheet;
  if (plates.empty()) return sheet;
  const double textWidth = kSheetWidth - kMargin - kTextLeft;
  sheet.width = kSheetWidth;
  sheet.height = kRowsTop + static_cast<int>(plates.size()) * kRowHeight + kMargin / 2;
  sheet.texts.push_back({"收藏号牌（"_gbk + std::to_string(plates.size()) + "个）"_gbk,
                         kTitleColour,
                         {kMargin, 18, kSheetWidth - 2.0 * kMargin, 40},
                         26,
                         true});
  Text when = std::to_string(date.year) + "年"_gbk + std::to_string(date.month) + "月"_gbk +
              std::to_string(date.day) + "日"_gbk;
  const std::string_view place = TrimSpaces(region);
  sheet.texts.push_back({place.empty() ? when : Text(place) + "　"_gbk + when,
                         kMutedColour,
                         {kMargin, 60, kSheetWidth - 2.0 * kMargin, 26},
                         16});
  double top = kRowsTop;
  for (const StarredPlate& p : plates) {
    const PlateFace face = LayOutPlate(p.plate);
    const double plateWidth = kPlateHeight * face.width / face.height;
    sheet.plates.push_back({p.plate, {kMargin, top + 8, plateWidth, kPlateHeight}});
    sheet.texts.push_back({StatusText(p.result),
                           StatusColour(p.result),
                           {kTextLeft, top + 10, textWidth, 32},
                           22,
                           true});
    if (!p.note.empty()) {
      sheet.texts.push_back({"备注："_gbk + p.note,
                             kNoteColour,
                             {kTextLeft, top + 44, textWidth, 60},
                             14,
                             false,
                             true});
    }
    top += kRowHeight;
  }
  return sheet;
}

Text ShareFileName(const Text& region, SheetDate date) {
  Text place;
  const std::string_view r = TrimSpaces(region);
  for (std::size_t at = 0; at < r.size();) {
    const std::size_t len = CharLength(r, at);
    const std::string_view character = r.substr(at, len);
    if (FileNameCharacter(character)) place += character;
    at += len;
  }
  Text name = "收藏号牌_"_gbk;
  if (!place.empty()) name += place + "_";
  return name + Digits(date.year, 4) + Digits(date.month, 2) + Digits(date.day, 2) + ".png";
}

}  // namespace cheyu
