#pragma once
// Number files: GBK text, one plate a line, every line ended by CR LF. Import reads what other
// editors save too (number_file_reader.h); the exports write a selection of the query list's
// plates as GBK with CR LF.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "files/file_io.h"
#include "lists/number_file_reader.h"
#include "lists/query_list.h"
#include "text/message_port.h"
#include "text/text.h"

namespace cheyu {

// The plates of GBK bytes: the text up to the first NUL cut at every line end, CR LF or a lone
// LF (a piece after the last line end counts only when it is not empty), each trimmed of ASCII
// and full-width spaces.
std::vector<Text> ParseNumberLines(std::string_view bytes);

// 导入号码[一行一个]: appends one row per line of the file, read by ReadNumberText ("Id" the
// row's 0-based index, column 2 "由外部导入"), and returns what the reading found. Nothing, and
// nothing appended, when the file cannot be read.
std::optional<NumberFileReading> ImportNumberFile(const std::filesystem::path& path,
                                                  QueryList& list);

enum class ExportSelection {
  Failed,     // 导出失败号码: status neither Available nor Occupied
  Available,  // 导出未选号牌: status Available
  Ticked,     // 导出选中: check box ticked
};

// The plates of the selected rows, in list order, each followed by CR LF.
Text BuildExportText(const QueryList& list, ExportSelection selection);

// The chosen name with ".txt" appended unless it holds ".txt" anywhere (case-sensitive).
std::filesystem::path ExportPath(const std::filesystem::path& chosen);

// Writes the selection to ExportPath(chosen) and shows "已导出到>" + the name of the file written
// (".txt" included when it was appended), or, when the file cannot be written, a warning naming
// the file.
void ExportNumbers(const QueryList& list, ExportSelection selection,
                   const std::filesystem::path& chosen, MessagePort& messages);

}  // namespace cheyu
