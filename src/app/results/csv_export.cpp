#include "app/results/csv_export.h"

#include <charconv>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "files/file_io.h"
#include "lists/result_kind.h"
#include "platform/local_time.h"
#include "text/encoding.h"

namespace cheyu {

std::string LocalTimeText(std::uint32_t secondsSince1970) {
  if (secondsSince1970 == 0) return {};
  const std::optional<std::tm> tm = LocalTime(static_cast<std::time_t>(secondsSince1970));
  if (!tm) return {};
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm->tm_year + 1900,
                tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec);
  return text;
}

namespace {

bool NeedsQuotes(std::string_view utf8) {
  return utf8.find_first_of(",\"\r\n") != std::string_view::npos;
}

void AppendField(std::string& out, std::string_view utf8) {
  if (!NeedsQuotes(utf8)) {
    out.append(utf8);
    return;
  }
  out += '"';
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// A GBK text as a field, appended straight into the table; ASCII needs no conversion.
void AppendGbkField(std::string& out, std::string_view gbk) {
  if (IsAscii(gbk)) {
    AppendField(out, gbk);
  } else {
    AppendField(out, GbkToUtf8(gbk));
  }
}

}  // namespace

std::string CsvField(std::string_view utf8) {
  std::string out;
  AppendField(out, utf8);
  return out;
}

std::string BuildCsv(const QueryList& list,
                     const std::function<std::string(std::uint32_t)>& timeText) {
  bool anyTicked = false;
  list.Visit([&](const QueryRowView& row) { anyTicked = anyTicked || row.checked; });
  std::string out = "\xEF\xBB\xBFId,号牌,投放日期/结果,状态,查询时间\r\n";
  out.reserve(out.size() + list.Size() * 48);
  // Column 2 holds a few texts many times over (a release date, a service message): each is
  // converted once. So are the five kind names, and the time of each second.
  std::vector<std::string> noteFields;
  std::vector<bool> noteKnown;
  constexpr std::uint32_t kRememberedTexts = 1u << 20;
  std::string kindNames[kResultKinds];
  for (std::size_t k = 0; k < kResultKinds; ++k) {
    kindNames[k] = GbkToUtf8(ResultKindName(static_cast<ResultKind>(k)));
  }
  std::uint32_t timeSeconds = 0;
  std::string timeField = CsvField(timeText(0));
  list.Visit([&](const QueryRowView& row) {
    if (anyTicked && !row.checked) return;
    char id[16];
    out.append(id, static_cast<std::size_t>(std::to_chars(id, id + sizeof id, row.id).ptr - id));
    out += ',';
    AppendGbkField(out, row.plate);
    out += ',';
    if (row.noteKey < kRememberedTexts) {
      if (row.noteKey >= noteKnown.size()) {
        noteKnown.resize(row.noteKey + 1, false);
        noteFields.resize(row.noteKey + 1);
      }
      if (!noteKnown[row.noteKey]) {
        AppendGbkField(noteFields[row.noteKey], row.note);
        noteKnown[row.noteKey] = true;
      }
      out += noteFields[row.noteKey];
    } else {
      AppendGbkField(out, row.note);
    }
    out += ',';
    out += kindNames[static_cast<std::size_t>(ClassifyRow(row))];
    out += ',';
    if (row.answeredAt != timeSeconds) {
      timeSeconds = row.answeredAt;
      timeField = CsvField(timeText(row.answeredAt));
    }
    out += timeField;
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
