// bench_harvest_page: reading one harvest page of 100,000 entries as the segment harvest does
// (the answer parsed, stepped down to data.list, every entry's two fields taken as texts), with
// and without 100,000 other members before "content" (a site may send any member first), and
// one overdue page of 100,000 numbers, each with its Chinese province character.
//
// The anchor is nlohmann's plain parse of the same bytes and a walk by reference to the same
// fields, copied out as strings. The two take turns (ABAB…) and each side's median counts.
// Goal: harvest ÷ anchor <= 1.5 for both pages.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "harvest/harvest_paging.h"
#include "harvest/overdue_harvest.h"
#include "harvest/segment_harvest.h"
#include "harvest/site_interface.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 100000;

// {"code":200,"message":"成功","data":{"list":{<extra members>,"totalCount":n,"content":[…]}}}
std::string Page(int entries, int extraMembers) {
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

// Milliseconds of one call of `f`, which returns the number of rows it took.
template <class F>
double Time(F&& f, int expectedRows) {
  auto start = Clock::now();
  int rows = f();
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (rows != expectedRows) {
    std::printf("took %d rows, not %d\n", rows, expectedRows);
    std::exit(1);
  }
  return ms;
}

// {"code":200,"message":"成功","data":{"totalCount":n,"content":[{"hphm":"京A1B308","xh":1},…]}}
std::string OverduePage(int entries) {
  std::string page = R"({"code":200,"message":"成功","data":{"totalCount":)" +
                     std::to_string(entries) + ",\"content\":[";
  for (int i = 0; i < entries; ++i) {
    if (i) page += ",";
    page += R"({"hphm":"京A1B3)" + std::to_string(10 + i % 90) + R"(","xh":)" +
            std::to_string(i + 1) + "}";
  }
  page += "]}}";
  return page;
}

int HarvestOverdue(const std::string& answer) {
  static const std::vector<cheyu::Text> path = {cheyu::site::kDataField};
  auto page = cheyu::ReadHarvestPage(answer, path);
  if (!page) return -1;
  std::vector<cheyu::Text> numbers = cheyu::OverdueNumbersOfPage(page->content, page->entries);
  return static_cast<int>(numbers.size());
}

int PlainOverdue(const std::string& answer) {
  nlohmann::json doc = nlohmann::json::parse(answer, nullptr, false);
  if (doc.is_discarded()) return -1;
  const nlohmann::json& data = doc.at("data");
  std::string total = data.at("totalCount").dump();
  std::vector<std::string> numbers;
  const nlohmann::json& content = data.at("content");
  numbers.reserve(content.size());
  for (const nlohmann::json& e : content) {
    numbers.push_back(e.at("hphm").get_ref<const std::string&>());
  }
  return total.empty() ? -1 : static_cast<int>(numbers.size());
}

int Harvest(const std::string& answer) {
  static const std::vector<cheyu::Text> path = {cheyu::site::kDataField, cheyu::site::kListField};
  auto page = cheyu::ReadHarvestPage(answer, path);
  if (!page) return -1;
  std::vector<cheyu::SegmentRow> rows = cheyu::SegmentRowsOfPage(page->content, page->entries);
  return static_cast<int>(rows.size());
}

int Plain(const std::string& answer) {
  nlohmann::json doc = nlohmann::json::parse(answer, nullptr, false);
  if (doc.is_discarded()) return -1;
  const nlohmann::json& list = doc.at("data").at("list");
  std::string total = list.at("totalCount").dump();
  std::vector<std::pair<std::string, std::string>> rows;
  const nlohmann::json& content = list.at("content");
  rows.reserve(content.size());
  for (const nlohmann::json& e : content) {
    rows.emplace_back(e.at("subhd").get_ref<const std::string&>(),
                      e.at("tfrq").get_ref<const std::string&>());
  }
  return total.empty() ? -1 : static_cast<int>(rows.size());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const char* env = std::getenv("CHEYU_BENCH_ROUNDS");
  const int rounds = env ? std::max(1, std::atoi(env)) : 7;
  std::printf("%-32s %9s %10s %10s %8s\n", "page", "MB", "harvest ms", "plain ms", "ratio");
  for (int kind : {0, 1, 2}) {
    const std::string answer =
        kind == 2 ? OverduePage(kEntries) : Page(kEntries, kind ? 100000 : 0);
    const auto program = kind == 2 ? HarvestOverdue : Harvest;
    const auto anchor = kind == 2 ? PlainOverdue : Plain;
    std::vector<double> harvest, plain;
    for (int r = 0; r < rounds; ++r) {
      plain.push_back(Time([&] { return anchor(answer); }, kEntries));
      harvest.push_back(Time([&] { return program(answer); }, kEntries));
    }
    const double h = Median(harvest), p = Median(plain);
    const char* names[] = {"content alone", "100000 members before content", "overdue numbers"};
    std::printf("%-32s %9.1f %10.1f %10.1f %8.2f\n", names[kind], answer.size() / 1e6, h, p, h / p);
  }
  std::printf("goal: harvest / plain <= 1.5 (medians of %d turns each)\n", rounds);
  return 0;
}
