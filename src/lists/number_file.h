#pragma once
// Number files: GBK text (or UTF-8 behind a byte-order mark, on import), one plate a line, every
// line ended by CR LF (a lone LF is read as a line end too). Import appends rows to the
// query list; the exports write a selection of its plates.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "files/file_io.h"
#include "lists/query_list.h"
#include "text/message_port.h"
#include "text/text.h"

namespace cheyu {

// The plates of a number file's bytes: the text up to the first NUL cut at every line end, CR LF
// or a lone LF (a piece after the last line end counts only when it is not empty), each trimmed
// of ASCII and full-width spaces.
std::vector<Text> ParseNumberLines(std::string_view bytes);

// The same for a file as it lies on disk: one that starts with a UTF-8 byte-order mark is UTF-8
// and turned into GBK; every other file is GBK.
std::vector<Text> ParseNumberBytes(std::string_view bytes);

// 导入号码[一行一个]: appends one row per line ("Id" the row's 0-based index, column 2
// "由外部导入"). False, and nothing appended, when the file cannot be read.
bool ImportNumberFile(const std::filesystem::path& path, QueryList& list);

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
