#include "lists/number_file.h"

#include <string>
#include <system_error>

#include "text/encoding.h"

namespace cheyu {

std::vector<Text> ParseNumberLines(std::string_view bytes) {
  return ReadNumberText(bytes, NumberFileChoice::Gbk).plates;
}

std::optional<NumberFileReading> ImportNumberFile(const std::filesystem::path& path,
                                                  QueryList& list) {
  std::optional<Bytes> bytes = ReadWholeFile(path);
  if (!bytes) return std::nullopt;
  NumberFileReading reading = ReadNumberText(*bytes);
  list.Append(reading.plates, "由外部导入"_gbk, RowNumbering::ZeroBased);
  return reading;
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
