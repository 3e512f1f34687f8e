#include "lists/number_file.h"

#include <string>
#include <system_error>

#include "text/encoding.h"
#include "text/gbk_text.h"

namespace cheyu {
std::vector<Text> ParseNumberLines(std::string_view bytes) {
  if (auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  std::vector<Text> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(TrimSpaces(line));
  }
  if (start < bytes.size()) lines.emplace_back(TrimSpaces(bytes.substr(start)));
  return lines;
}

std::vector<Text> ParseNumberBytes(std::string_view bytes) {
  constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
  if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    return ParseNumberLines(Utf8ToGbk(bytes.substr(kUtf8Mark.size())));
  }
  return ParseNumberLines(bytes);
}

bool ImportNumberFile(const std::filesystem::path& path, QueryList& list) {
  std::optional<Bytes> bytes = ReadWholeFile(path);
  if (!bytes) return false;
  std::vector<Text> plates = ParseNumberBytes(*bytes);
  list.Append(plates, "由外部导入"_gbk, RowNumbering::ZeroBased);
  return true;
}

Text BuildExportText(const QueryList& list, ExportSelection selection) {
  Text out;
  list.Visit([&](const QueryRowView& row) {
    bool take = false;
    switch (selection) {
      case ExportSelection::Failed:
        take = row.status != RowStatus::Available && row.status != RowStatus::Occupied;
        break;
      case ExportSelection::Available:
        take = row.status == RowStatus::Available;
        break;
      case ExportSelection::Ticked:
        take = row.checked;
        break;
    }
    if (take) out.append(row.plate).append("\r\n");
  });
  return out;
}

std::filesystem::path ExportPath(const std::filesystem::path& chosen) {
  std::string name = PathToUtf8(chosen);
  if (name.find(".txt") == std::string::npos) name += ".txt";
  return PathFromUtf8(name);
}

void ExportNumbers(const QueryList& list, ExportSelection selection,
                   const std::filesystem::path& chosen, MessagePort& messages) {
  Text content = BuildExportText(list, selection);
  std::filesystem::path path = ExportPath(chosen);
  if (WriteFileAtomically(path, content)) {
    messages.ShowMessage("已导出到>"_gbk + Utf8ToGbk(PathToUtf8(path)), "温馨提示："_gbk,
                         MessageIcon::Information);
  } else {
    messages.ShowMessage("导出失败，无法写入文件>"_gbk + Utf8ToGbk(PathToUtf8(path)),
                         "温馨提示："_gbk, MessageIcon::Warning);
  }
}

}  // namespace cheyu
