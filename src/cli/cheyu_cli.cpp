// cheyu-cli: the candidate filter and the duplicate removal of number files, without a window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "candidates/candidate_generation.h"
#include "cli/query_command.h"
#include "cli/session_command.h"
#include "files/file_io.h"
#include "lists/number_file.h"
#include "lists/query_list.h"
#include "lists/segment_list.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

enum class Encoding { Utf8, Gbk };

// The system works in GBK; input and output are converted at this edge.
Text In(std::string_view bytes, Encoding e) {
  return e == Encoding::Utf8 ? Utf8ToGbk(bytes) : Text(bytes);
}
std::string Out(std::string_view text, Encoding e) {
  return e == Encoding::Utf8 ? GbkToUtf8(text) : std::string(text);
}

// Filter results go to the terminal, not into a window.
class SilentControls : public FilterControls {
 public:
  void SetFilterButtonEnabled(bool) override {}
  void SwitchTab(int) override {}
  void ShowInformation(const Text&, const Text&) override {}
};

std::optional<std::string> ReadInput(const std::string& file) {
  if (file.empty() || file == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), {});
  }
  return ReadWholeFile(std::filesystem::path(file));
}

// Segment rows, one a line: "segment<TAB>release time"; every row ticked.
void ReadSegments(std::string_view bytes, Encoding e, SegmentList& segments) {
  std::vector<SegmentRow> rows;
  while (!bytes.empty()) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::size_t tab = line.find('\t');
    std::string_view released = tab == std::string_view::npos ? "" : line.substr(tab + 1);
    rows.push_back({In(line.substr(0, tab), e), In(released, e), false});
  }
  segments.Append(rows);
  segments.TickAll();
}

int Candidates(const std::string& region, const std::string& include, const std::string& exclude,
               const std::string& file, Encoding e) {
  std::optional<std::string> input = ReadInput(file);
  if (!input) {
    std::cerr << "cheyu-cli: cannot read " << file << "\n";
    return 1;
  }
  SegmentList segments;
  ReadSegments(*input, e, segments);
  QueryList queries;
  SilentControls controls;
  // The arguments come from the terminal in UTF-8.
  FilterWorker({Utf8ToGbk(include), Utf8ToGbk(exclude), Utf8ToGbk(region)}, segments, queries,
               controls);
  std::string out;
  queries.Visit([&](const QueryRowView& row) {
    out.append(std::to_string(row.id)).append("\t").append(Out(row.plate, e));
    out.append("\t").append(Out(row.column2, e)).append("\n");
  });
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Dedupe(const std::string& file, const std::string& output, Encoding e) {
  std::optional<Bytes> bytes = ReadWholeFile(std::filesystem::path(file));
  if (!bytes) {
    std::cerr << "cheyu-cli: cannot read " << file << "\n";
    return 1;
  }
  QueryList list;
  std::vector<Text> plates = ParseNumberLines(In(*bytes, e));
  list.Append(plates, "由外部导入"_gbk, RowNumbering::ZeroBased);
  list.RemoveDuplicates();
  std::string out;
  list.Visit([&](const QueryRowView& row) { out.append(Out(row.plate, e)).append("\r\n"); });
  std::filesystem::path target(output.empty() ? file : output);
  if (!WriteFileAtomically(target, out)) {
    std::cerr << "cheyu-cli: cannot write " << target.string() << "\n";
    return 1;
  }
  std::cerr << plates.size() << " numbers, " << list.Size() << " kept\n";
  return 0;
}

}  // namespace
}  // namespace cheyu

int main(int argc, char** argv) {
  using cheyu::Encoding;
  CLI::App app{"cheyu-cli: candidate plates from segments, and duplicate-free number files"};
  app.require_subcommand(1);
  std::map<std::string, Encoding> encodings{{"utf8", Encoding::Utf8}, {"gbk", Encoding::Gbk}};

  Encoding candidatesEncoding = Encoding::Utf8;
  std::string region, include = "8,68,69", exclude = "4,37", segmentFile;
  CLI::App* candidates = app.add_subcommand("candidates",
                                            "expand segment rows (segment<TAB>release time) into "
                                            "the rows the query list would hold");
  candidates->add_option("--region", region, "region entry, e.g. 北京-京A");
  candidates->add_option("--include", include, "wanted digit groups")->capture_default_str();
  candidates->add_option("--exclude", exclude, "unwanted digit groups")->capture_default_str();
  candidates->add_option("--encoding", candidatesEncoding, "input and output: utf8 or gbk")
      ->transform(CLI::CheckedTransformer(encodings, CLI::ignore_case));
  candidates->add_option("FILE", segmentFile, "segment rows; standard input when left out");

  Encoding dedupeEncoding = Encoding::Gbk;
  std::string numberFile, output;
  CLI::App* dedupe = app.add_subcommand("dedupe", "remove duplicate numbers from a number file");
  dedupe->add_option("FILE", numberFile, "number file, one plate a line")->required();
  dedupe->add_option("-o,--output", output, "write here instead of replacing FILE");
  dedupe->add_option("--encoding", dedupeEncoding, "file encoding: gbk or utf8")
      ->transform(CLI::CheckedTransformer(encodings, CLI::ignore_case));

  CLI::App* query = nullptr;
  std::function<int()> runQuery = cheyu::AddQueryCommand(app, &query);

  CLI::App* session = nullptr;
  std::function<int()> runSession = cheyu::AddSessionCommand(app, &session);

  CLI11_PARSE(app, argc, argv);
  if (*query) return runQuery();
  if (*session) return runSession();
  if (*candidates) {
    return cheyu::Candidates(region, include, exclude, segmentFile, candidatesEncoding);
  }
  return cheyu::Dedupe(numberFile, output, dedupeEncoding);
}
