#include "app/results/csv_export.h"

#include <cstdio>
#include <ctime>

#include "files/file_io.h"
#include "lists/result_kind.h"
#include "text/encoding.h"

namespace cheyu {

std::string LocalTimeText(std::uint32_t secondsSince1970) {
  if (secondsSince1970 == 0) return {};
  std::time_t t = static_cast<std::time_t>(secondsSince1970);
  std::tm tm{};
#ifdef _WIN32
  if (localtime_s(&tm, &t) != 0) return {};
#else
  if (!localtime_r(&t, &tm)) return {};
#endif
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::string CsvField(std::string_view utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string BuildCsv(const QueryList& list,
                     const std::function<std::string(std::uint32_t)>& timeText) {
  bool anyTicked = false;
  list.Visit([&](const QueryRowView& row) { anyTicked = anyTicked || row.checked; });
  std::string out = "\xEF\xBB\xBFId,号牌,投放日期/结果,状态,查询时间\r\n";
  list.Visit([&](const QueryRowView& row) {
    if (anyTicked && !row.checked) return;
    out += std::to_string(row.id);
    out += ',' + CsvField(GbkToUtf8(row.plate));
    out += ',' + CsvField(GbkToUtf8(row.note));
    out += ',' + GbkToUtf8(ResultKindName(ClassifyRow(row)));
    out += ',' + CsvField(timeText(row.answeredAt));
    out += "\r\n";
  });
  return out;
}

std::filesystem::path CsvPath(const std::filesystem::path& chosen) {
  std::string name = PathToUtf8(chosen);
  std::string end = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (end != ".csv") name += ".csv";
  return PathFromUtf8(name);
}

void ExportCsv(const QueryList& list, const std::filesystem::path& chosen, MessagePort& messages) {
  std::filesystem::path path = CsvPath(chosen);
  Text shown = Utf8ToGbk(PathToUtf8(path));
  if (WriteFileAtomically(path, BuildCsv(list))) {
    messages.ShowMessage("已导出到>"_gbk + shown, "温馨提示："_gbk, MessageIcon::Information);
  } else {
    messages.ShowMessage("导出失败，无法写入文件>"_gbk + shown, "温馨提示："_gbk,
                         MessageIcon::Warning);
  }
}

}  // namespace cheyu
