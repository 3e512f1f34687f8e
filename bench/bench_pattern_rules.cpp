// 号码规律 on the filter of 10 000 ticked segments into 1 000 000 candidates (筛选号牌 into the
// query list): the time with a rule set against the time without. Goal: at most 1.5 times, both
// for the whole filter and for the bare expansion without the list.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "candidates/candidate_generation.h"
#include "lists/query_list.h"
#include "lists/segment_list.h"
#include "support/recording_ports.h"
#include "text/encoding.h"

namespace {

using namespace cheyu;

// The best of five runs: the other helpers' builds share the machine.
double Expand(const std::vector<Text>& segments, const PatternRules& rules, std::size_t& kept) {
  std::vector<Text> plates;
  const bench::Runs runs = bench::TimeRuns(
      5,
      [&] {
        plates.clear();
        plates.reserve(1000000);
      },
      [&] {
        for (const Text& s : segments) ExpandSegment(s, Gbk("京"), {}, {}, rules, plates);
      });
  kept = plates.size();
  return runs.best;
}

double Filter(const SegmentList& segments, const Text& rules, std::size_t& rows) {
  std::unique_ptr<QueryList> list;
  test::RecordingFilterPort controls;
  const bench::Runs runs = bench::TimeRuns(
      3, [&] { list = std::make_unique<QueryList>(); },
      [&] {
        FilterWorker({"", "", Gbk("北京-京A"), rules}, segments, *list, controls);
      });
  rows = list->Size();
  return runs.best;
}

}  // namespace

int main() {
  std::vector<Text> segments;
  for (int i = 0; i < 10000; ++i) {
    char text[40];
    // Five characters after the city letter, and every tenth a new-energy segment of six.
    if (i % 10 == 9) {
      std::snprintf(text, sizeof text, "AD%05d ~", i * 100 % 100000);
    } else {
      std::snprintf(text, sizeof text, "A%c%04d ~", 'A' + i % 20, (i * 100) % 10000);
    }
    segments.push_back(text);
  }
  SegmentList list;
  std::vector<SegmentRow> rows;
  for (const Text& s : segments) rows.push_back({s, "2024-05-01 09:00:00", false});
  list.Append(rows);
  list.TickAll();

  // A usual rule set, and one whose last rule lets everything through so that every rule is
  // tried on most candidates and none is dropped from the list.
  const char* ruleSets[] = {"XXAAB，XABAB，XXX88，尾号8，顺子，豹子，不含4，XX\"A\"XX",
                            "XXAAB，XABAB，XXX88，尾号8，顺子，豹子，XX\"A\"XX，XXXXX"};
  // The bare expansion first: freeing its million plates lets the allocator keep such blocks
  // instead of mapping fresh pages for each, which every later filter then enjoys alike.
  std::size_t all = 0;
  double expandWithout = Expand(segments, PatternRules(), all);
  std::size_t none = 0;
  double filterWithout = Filter(list, {}, none);
  std::printf(
      "10000 segments, no rule: filter into the list %.3f s (%zu rows), bare expansion "
      "%.3f s (%zu)\n",
      filterWithout, none, expandWithout, all);
  for (const char* ruleText : ruleSets) {
    Text error;
    std::optional<PatternRules> rules = PatternRules::Parse(Gbk(ruleText), &error);
    if (!rules) {
      std::printf("rules refused: %s\n", GbkToUtf8(error).c_str());
      return 1;
    }
    std::size_t kept = 0, expanded = 0;
    double with = Filter(list, Gbk(ruleText), kept);
    double expandWith = Expand(segments, *rules, expanded);
    std::printf("rules %s\n", ruleText);
    std::printf("  filter into the list     %8.3f s against %.3f s  %9zu rows  %.2f x  %s\n", with,
                filterWithout, kept, with / filterWithout,
                with <= 1.5 * filterWithout ? "ok" : "OVER 1.5 x");
    std::printf("  bare expansion           %8.3f s against %.3f s  %9zu rows  %.2f x  %s\n",
                expandWith, expandWithout, expanded, expandWith / expandWithout,
                expandWith <= 1.5 * expandWithout ? "ok" : "OVER 1.5 x");
  }
  return 0;
}
