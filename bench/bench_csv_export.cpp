// bench_csv_export: 导出为表格(CSV) of 1,000,000 rows after a run (a third answered in turn,
// some with a failure or a service message in column 2), into one string as the export writes it.
//
// The anchor is a plain writer: the same rows already held as UTF-8 strings, written field by
// field with the same quoting, the time of each second formatted once. The two take turns
// (ABAB…), each side's median counts, and their bytes must be equal. Goal: export ÷ plain <= 1.5.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/results/csv_export.h"
#include "lists/query_list.h"
#include "lists/result_kind.h"
#include "text/encoding.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 1000000;
constexpr std::uint32_t kStart = 1700000000;

void Fill(cheyu::QueryList& list) {
  std::vector<cheyu::Text> plates;
  plates.reserve(kRows);
  const cheyu::Text province = cheyu::Gbk("京");
  for (int i = 0; i < kRows; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "A%05d", i % 100000);
    plates.push_back(province + digits);
  }
  list.Append(plates, "2024-03-07", cheyu::RowNumbering::OneBased);
  const cheyu::Text failed = cheyu::Gbk("Err.失败");
  const cheyu::Text message = cheyu::Gbk("该号牌已被选用,请换号");
  for (int i = 0; i < kRows; i += 3) {
    const auto row = static_cast<std::size_t>(i);
    switch (i % 4) {
      case 0:
        list.SetStatus(row, cheyu::RowStatus::Available);
        break;
      case 1:
        list.SetStatus(row, cheyu::RowStatus::Occupied);
        break;
      case 2:
        list.SetNote(row, failed);
        list.SetCellColour(row, 1, cheyu::kColourBlack, cheyu::kColourQuerying);
        break;
      default:
        list.SetNote(row, message);
        list.SetCellColour(row, 1, cheyu::kColourBlack, cheyu::kColourQuerying);
    }
    list.SetAnsweredAt(row, kStart + static_cast<std::uint32_t>(i / 1000));
  }
}

struct PlainRow {
  std::uint32_t id;
  std::string plate, note, kind;
  std::uint32_t answeredAt;
};

std::vector<PlainRow> PlainRows(const cheyu::QueryList& list) {
  std::vector<PlainRow> rows;
  rows.reserve(list.Size());
  list.Visit([&](const cheyu::QueryRowView& r) {
    rows.push_back({r.id, cheyu::GbkToUtf8(r.plate), cheyu::GbkToUtf8(r.note),
                    cheyu::GbkToUtf8(cheyu::ResultKindName(cheyu::ClassifyRow(r))), r.answeredAt});
  });
  return rows;
}

void Field(std::string& out, const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
    out += utf8;
    return;
  }
  out += '"';
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string PlainWriter(const std::vector<PlainRow>& rows) {
  std::string out = "\xEF\xBB\xBFId,号牌,投放日期/结果,状态,查询时间\r\n";
  out.reserve(out.size() + rows.size() * 48);
  std::uint32_t second = 0;
  std::string time;
  for (const PlainRow& r : rows) {
    char id[16];
    out.append(id, static_cast<std::size_t>(std::to_chars(id, id + sizeof id, r.id).ptr - id));
    out += ',';
    Field(out, r.plate);
    out += ',';
    Field(out, r.note);
    out += ',';
    out += r.kind;
    out += ',';
    if (r.answeredAt != second) {
      second = r.answeredAt;
      time.clear();
      Field(time, cheyu::LocalTimeText(second));
    }
    out += time;
    out += "\r\n";
  }
  return out;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const char* env = std::getenv("CHEYU_BENCH_ROUNDS");
  const int rounds = env ? std::max(1, std::atoi(env)) : 7;
  cheyu::QueryList list;
  Fill(list);
  const std::vector<PlainRow> rows = PlainRows(list);
  std::vector<double> exported, plain;
  std::string a, b;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    b = PlainWriter(rows);
    auto t1 = Clock::now();
    a = cheyu::BuildCsv(list);
    auto t2 = Clock::now();
    plain.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    exported.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  if (a != b) {
    std::printf("the export and the plain writer wrote different bytes\n");
    return 1;
  }
  const double e = Median(exported), p = Median(plain);
  std::printf("%d rows, %.1f MB: export %.1f ms, plain writer %.1f ms, ratio %.2f\n", kRows,
              a.size() / 1e6, e, p, e / p);
  std::printf("goal: export / plain <= 1.5 (medians of %d turns each)\n", rounds);
  return 0;
}
