#pragma once
// 导出为表格(CSV): the rows of 超级列表框3 as a table a spreadsheet program opens with its Chinese
// text intact: UTF-8 behind a byte-order mark, CR LF line ends, fields quoted as RFC 4180 asks.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "lists/query_list.h"
#include "text/message_port.h"
#include "text/text.h"

namespace cheyu {

// "2024-03-07 14:05:09" in local time; empty for 0 (no answer yet).
std::string LocalTimeText(std::uint32_t secondsSince1970);

// One field: quoted when it holds a comma, a quote, CR or LF; quotes inside doubled.
std::string CsvField(std::string_view utf8);

// The header "Id,号牌,投放日期/结果,状态,查询时间" and one line per row: the ticked rows when any
// is ticked, else every row, in list order.
std::string BuildCsv(const QueryList& list,
                     const std::function<std::string(std::uint32_t)>& timeText = LocalTimeText);

// The chosen name with ".csv" appended unless it ends in ".csv" (any case).
std::filesystem::path CsvPath(const std::filesystem::path& chosen);

// Writes BuildCsv to CsvPath(chosen), whole or not at all, and says where, or that and why not.
void ExportCsv(const QueryList& list, const std::filesystem::path& chosen, MessagePort& messages);

}  // namespace cheyu
