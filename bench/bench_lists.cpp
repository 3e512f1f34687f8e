// Timings of the list work at a million rows: the filter of 10 000 ticked segments, 去除重复,
// 删除选中, and the import and export of a 1 000 000-line number file; with the memory a query
// row takes. Goals: each step at most 1 s, at most 200 bytes per query row.
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_timing.h"
#include "candidates/candidate_generation.h"
#include "lists/number_file.h"
#include "lists/query_list.h"
#include "lists/segment_list.h"
#include "support/recording_ports.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

constexpr int kSegments = 10000;

class NoMessages : public MessagePort {
 public:
  void ShowMessage(const Text&, const Text&, MessageIcon) override {}
};

std::size_t HeapInUse() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void Report(const char* what, double seconds, std::size_t rows) {
  std::printf("%-44s %8.3f s  %9zu rows  %s\n", what, seconds, rows,
              seconds <= 1.0 ? "ok" : "OVER 1 s");
}

}  // namespace

int Run() {
  SegmentList segments;
  std::vector<SegmentRow> rows;
  for (int i = 0; i < kSegments; ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%05d ~", 'A' + i / 1000, (i % 1000) * 100);
    rows.push_back({text, "2024-05-01 09:00:00", false});
  }
  segments.Append(rows);
  segments.TickAll();

  malloc_trim(0);
  std::size_t heapBefore = HeapInUse();
  long rssBefore = PeakRssKb();
  QueryList list;
  test::RecordingFilterPort controls;
  double filter = bench::Seconds([&] {
    FilterWorker({"", "", Gbk("北京-京A")}, segments, list, controls);
  });
  std::size_t n = list.Size();
  Report("filter: 10000 ticked segments", filter, n);
  double heapPerRow = double(HeapInUse() - heapBefore) / double(n);
  double peakPerRow = double(PeakRssKb() - rssBefore) * 1024.0 / double(n);
  std::printf("%-44s %8.1f bytes (heap in use), %.1f bytes (peak RSS growth)  %s\n",
              "memory per query row", heapPerRow, peakPerRow,
              heapPerRow <= 200 && peakPerRow <= 200 ? "ok" : "OVER 200 bytes");

  std::filesystem::path file = std::filesystem::temp_directory_path() / "cheyu_bench_lists.txt";
  NoMessages messages;
  double exportTime =
      bench::Seconds([&] { ExportNumbers(list, ExportSelection::Failed, file, messages); });
  Report("export 导出失败号码 (1000000 lines)", exportTime, n);
  QueryList imported;
  double importTime = bench::Seconds([&] { ImportNumberFile(file, imported); });
  Report("import 导入号码 (1000000 lines)", importTime, imported.Size());
  std::filesystem::remove(file);

  // Half of the rows twice over: 500 000 duplicates among 1 000 000 rows.
  QueryList doubled;
  {
    std::vector<Text> plates;
    for (std::size_t r = 0; r < n / 2; ++r) plates.push_back(list.Plate(r));
    doubled.Append(plates, "2024-05-01 09:00:00", RowNumbering::OneBased);
    doubled.Append(plates, "2024-05-01 09:00:00", RowNumbering::OneBased);
  }
  double dedupeHalf = bench::Seconds([&] { doubled.RemoveDuplicates(); });
  Report("去除重复 (1000000 rows, half duplicates)", dedupeHalf, doubled.Size());
  double dedupeUnique = bench::Seconds([&] { list.RemoveDuplicates(); });
  Report("去除重复 (1000000 distinct rows)", dedupeUnique, list.Size());

  for (std::size_t r = 0; r < n; r += 2) list.SetChecked(r, true);
  double deleteTicked = bench::Seconds([&] { list.DeleteTicked(); });
  Report("删除选中 (every other of 1000000 rows)", deleteTicked, list.Size());
  return 0;
}

}  // namespace cheyu

int main() { return cheyu::Run(); }
