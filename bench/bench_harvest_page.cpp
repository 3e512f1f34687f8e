// Reading one harvest page of 100,000 entries, as the segment harvest does (the answer parsed,
// stepped down to data.list, every entry's two fields taken), with and without 100,000 other
// members before "content" (a site may send any member first). Goal: at most 1 s each.
#include <benchmark/benchmark.h>

#include <string>

#include "harvest/harvest_paging.h"
#include "harvest/segment_harvest.h"
#include "harvest/site_interface.h"

namespace cheyu {
namespace {

constexpr int kEntries = 100000;

// {"code":200,"data":{"list":{<extra members>,"totalCount":n,"content":[…]}}}, UTF-8.
Bytes Page(int entries, int extraMembers) {
  std::string page = R"({"code":200,"message":"成功","data":{"list":{)";
  for (int i = 0; i < extraMembers; ++i) page += "\"m" + std::to_string(i) + "\":" + "1,";
  page += "\"totalCount\":" + std::to_string(entries) + ",\"content\":[";
  for (int i = 0; i < entries; ++i) {
    if (i) page += ",";
    page += R"({"subhd":"A1B300 ~ A1B399","tfrq":"2024-03-07 09:00:00","xh":)" +
            std::to_string(i + 1) + "}";
  }
  page += "]}}}";
  return page;
}

void BM_ReadSegmentPage(benchmark::State& state) {
  const Bytes answer = Page(kEntries, static_cast<int>(state.range(0)));
  const std::vector<Text> path = {site::kDataField, site::kListField};
  for (auto _ : state) {
    auto page = ReadHarvestPage(answer, path);
    if (!page || page->entries != kEntries) {
      state.SkipWithError("the page was not read");
      return;
    }
    auto rows = SegmentRowsOfPage(page->content, page->entries);
    benchmark::DoNotOptimize(rows.data());
  }
  state.counters["bytes"] = static_cast<double>(answer.size());
  state.SetLabel(state.range(0) ? "100000 members before content" : "content alone");
}
BENCHMARK(BM_ReadSegmentPage)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace cheyu

BENCHMARK_MAIN();
