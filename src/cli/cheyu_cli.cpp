// cheyu-cli: the candidate filter and the duplicate removal of number files, without a window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_set>

#include "candidates/candidate_generation.h"
#include "cli/number_file_option.h"
#include "cli/query_command.h"
#include "cli/release_command.h"
#include "cli/session_command.h"
#include "files/file_io.h"
#include "lists/number_file_reader.h"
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
class SilentFilterPort : public FilterPort {
 public:
  void SetFilterRunning(bool) override {}
  void ShowQueryList() override {}
  void ShowMessage(const Text&, const Text&, MessageIcon) override {}
};

std::optional<std::string> ReadInput(const std::string& file) {
  if (file.empty() || file == "-") {
    return std::string(std::istreambuf_iterator<char>(std::cin), {});
  }
  return ReadWholeFile(std::filesystem::path(file));
}

// The longest segment text a row may hold: the site's segments are a few dozen bytes, and a
// longer text could expand to more rows than memory holds.
constexpr std::size_t kMaxSegmentBytes = 64;

// Segment rows, one a line: "segment<TAB>release time"; every row ticked. False (with a message)
// for a row whose segment text is longer than kMaxSegmentBytes. A line that is not
// "segment<TAB>time" is still read as the filter would, and named on stderr.
bool ReadSegments(std::string_view bytes, Encoding e, SegmentList& segments) {
  std::vector<SegmentRow> rows;
  for (std::size_t lineNumber = 1; !bytes.empty(); ++lineNumber) {
    std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::size_t tab = line.find('\t');
    std::string_view segment = line.substr(0, tab);
    if (segment.size() > kMaxSegmentBytes) {
      std::cerr << "cheyu-cli: line " << lineNumber << ": the segment text has " << segment.size()
                << " bytes, more than the " << kMaxSegmentBytes << " a segment may hold\n";
      return false;
    }
    if (tab == std::string_view::npos) {
      std::cerr << "cheyu-cli: line " << lineNumber << ": not \"segment<TAB>time\"\n";
    } else if (segment.find(" ~") == std::string_view::npos) {
      std::cerr << "cheyu-cli: line " << lineNumber << ": segment without \" ~\", no candidates\n";
    }
    std::string_view released = tab == std::string_view::npos ? "" : line.substr(tab + 1);
    rows.push_back({In(segment, e), In(released, e), false});
  }
  segments.Append(rows);
  segments.TickAll();
  return true;
}

int Candidates(const std::string& region, const std::string& include, const std::string& exclude,
               const std::string& pattern, const std::string& file, Encoding e) {
  // The arguments come from the terminal in UTF-8.
  const FilterInputs inputs{Utf8ToGbk(include), Utf8ToGbk(exclude), Utf8ToGbk(region),
                            Utf8ToGbk(pattern)};
  if (Text error = UnreadableInput(inputs); !error.empty()) {
    std::cerr << "cheyu-cli: " << GbkToUtf8(error) << "\n";
    return 2;
  }
  if (!region.empty() && region.find('-') == std::string::npos) {
    std::cerr << "cheyu-cli: region \"" << region << "\" has no \"-\": plates get no prefix\n";
  }
  std::optional<std::string> input = ReadInput(file);
  if (!input) {
    std::cerr << "cheyu-cli: cannot read " << file << "\n";
    return 1;
  }
  SegmentList segments;
  if (!ReadSegments(*input, e, segments)) return 1;
  QueryList queries;
  SilentFilterPort controls;
  FilterWorker(inputs, segments, queries, controls);
  std::string out;
  queries.Visit([&](const QueryRowView& row) {
    out.append(std::to_string(row.id)).append("\t").append(Out(row.plate, e));
    out.append("\t").append(Out(row.note, e)).append("\n");
  });
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

const char* EncodingName(NumberFileEncoding encoding) {
  switch (encoding) {
    case NumberFileEncoding::Gbk:
      return "GBK";
    case NumberFileEncoding::Utf8:
      return "UTF-8";
    case NumberFileEncoding::Utf16Le:
      return "UTF-16 LE";
    case NumberFileEncoding::Utf16Be:
      return "UTF-16 BE";
  }
  return "";
}

// Rewrites the file without repeated lines. The file is read as an import reads it (encoding,
// line ends, spaces trimmed), the lines are compared whole and written back byte for byte in
// the file's own encoding, behind its own byte-order mark, each ended by CR LF; so the file
// keeps every line of the user's but the repeats. A file that cannot be read back that way is
// refused.
int Dedupe(const std::string& file, const std::string& output, NumberFileChoice choice) {
  std::optional<Bytes> bytes = ReadWholeFile(std::filesystem::path(file));
  if (!bytes) {
    std::cerr << "cheyu-cli: cannot read " << file << "\n";
    return 1;
  }
  const NumberFileLayout layout = NumberFileLayoutOf(*bytes, choice);
  const char* refusal = " holds a NUL byte or bytes that are not ";
  if (layout.nulLine) {
    std::cerr << "cheyu-cli: " << file << ": line " << *layout.nulLine << refusal
              << EncodingName(layout.encoding) << " text; nothing written\n";
    return 1;
  }
  std::vector<std::string_view> lines = NumberFileLines(*bytes, layout);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!IsWholeText(lines[i], layout.encoding)) {
      std::cerr << "cheyu-cli: " << file << ": line " << i + 1 << refusal
                << EncodingName(layout.encoding) << " text; nothing written\n";
      return 1;
    }
    lines[i] = TrimNumberLine(lines[i], layout.encoding);
  }
  const std::string_view lineEnd = NumberFileLineEnd(layout.encoding);
  std::unordered_set<std::string_view> seen;
  std::string out(std::string_view(*bytes).substr(0, layout.markSize));
  std::size_t kept = 0;
  for (std::string_view line : lines) {
    if (!seen.insert(line).second) continue;
    out.append(line).append(lineEnd);
    ++kept;
  }
  std::filesystem::path target(output.empty() ? file : output);
  if (!WriteFileAtomically(target, out)) {
    std::cerr << "cheyu-cli: cannot write " << PathToUtf8(target) << "\n";
    return 1;
  }
  std::cerr << lines.size() << " numbers, " << kept << " kept\n";
  return 0;
}

}  // namespace
}  // namespace cheyu

// An exception nothing here can name (out of memory) ends the tool with the runtime's message
// and a non-zero status, as a command-line tool should.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  using cheyu::Encoding;
  CLI::App app{"cheyu-cli: candidate plates from segments, and duplicate-free number files"};
  app.require_subcommand(1);
  std::map<std::string, Encoding> encodings{{"utf8", Encoding::Utf8}, {"gbk", Encoding::Gbk}};

  Encoding candidatesEncoding = Encoding::Utf8;
  std::string region, include = "8,68,69", exclude = "4,37", pattern, segmentFile;
  CLI::App* candidates = app.add_subcommand("candidates",
                                            "expand segment rows (segment<TAB>release time) into "
                                            "the rows the query list would hold");
  candidates->add_option("--region", region, "region entry, e.g. 北京-京A");
  candidates->add_option("--include", include, "wanted digit groups")->capture_default_str();
  candidates->add_option("--exclude", exclude, "unwanted digit groups")->capture_default_str();
  candidates->add_option(
      "--pattern", pattern,
      "号码规律 rules, e.g. XXAAB,尾号8,顺子,豹子,不含4 (\"A\" for a literal A)");
  candidates->add_option("--encoding", candidatesEncoding, "input and output: utf8 or gbk")
      ->transform(CLI::CheckedTransformer(encodings, CLI::ignore_case));
  candidates->add_option("FILE", segmentFile, "segment rows; standard input when left out");

  cheyu::NumberFileChoice dedupeEncoding = cheyu::NumberFileChoice::Auto;
  std::string numberFile, output;
  CLI::App* dedupe = app.add_subcommand("dedupe", "remove duplicate numbers from a number file");
  dedupe->add_option("FILE", numberFile, "number file, one plate a line")->required();
  dedupe->add_option("-o,--output", output, "write here instead of replacing FILE");
  cheyu::AddNumberFileEncoding(*dedupe, dedupeEncoding);

  CLI::App* query = nullptr;
  std::function<int()> runQuery = cheyu::AddQueryCommand(app, &query);

  CLI::App* session = nullptr;
  std::function<int()> runSession = cheyu::AddSessionCommand(app, &session);

  CLI::App* release = nullptr;
  std::function<int()> runRelease = cheyu::AddReleaseCommand(app, &release);

  CLI11_PARSE(app, argc, argv);
  if (*release) return runRelease();
  if (*query) return runQuery();
  if (*session) return runSession();
  if (*candidates) {
    return cheyu::Candidates(region, include, exclude, pattern, segmentFile, candidatesEncoding);
  }
  return cheyu::Dedupe(numberFile, output, dedupeEncoding);
}
