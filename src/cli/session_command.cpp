#include "cli/session_command.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "files/file_io.h"
#include "platform/paths.h"
#include "session/history_table.h"
#include "session/session_database.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

enum class StatusChoice { Available, Failed, All, Starred };

struct SessionOptions {
  StatusChoice status = StatusChoice::All;
  std::string output;
  std::string dataDirectory;
  std::string encoding;  // empty: GBK into a file, UTF-8 to the terminal
};

bool Selected(StatusChoice choice, RowStatus status) {
  switch (choice) {
    case StatusChoice::Available:
      return status == RowStatus::Available;
    case StatusChoice::Failed:  // as "导出失败号码": neither available nor occupied
      return status != RowStatus::Available && status != RowStatus::Occupied;
    case StatusChoice::All:
      return true;
    case StatusChoice::Starred:  // taken from the starred plates, not from the rows
      return false;
  }
  return false;
}

int Export(const SessionOptions& o) {
  const std::string directory = o.dataDirectory.empty() ? DataDirectory() : o.dataDirectory;
  const std::string path = directory + "/" + kSessionFileName;
  std::optional<SessionContents> contents = SessionDatabase::ReadOnly(path);
  if (!contents) {
    std::cerr << "cheyu-cli: no session can be read at " << path << "\n";
    return 1;
  }
  const bool utf8 = o.encoding.empty() ? o.output.empty() : o.encoding == "utf8";
  std::string out;
  std::size_t rows = 0;
  auto text = [&](const Text& t) { return utf8 ? GbkToUtf8(t) : t; };
  for (const QueryRowRecord& r : contents->queries) {
    if (!Selected(o.status, r.row.status)) continue;
    out.append(text(r.row.plate)).append("\r\n");
    ++rows;
  }
  if (o.status == StatusChoice::Starred) {
    // In the order they were starred; a note follows its plate after a tab.
    for (const ShortlistEntry& e : contents->choice.starred) {
      out.append(text(e.plate));
      if (!e.note.empty()) out.append("\t").append(text(e.note));
      out.append("\r\n");
      ++rows;
    }
  }
  if (o.output.empty()) {
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  if (!WriteFileAtomically(PathFromUtf8(o.output), out)) {
    std::cerr << "cheyu-cli: cannot write " << o.output << "\n";
    return 1;
  }
  std::cerr << rows << " numbers written to " << o.output << "\n";
  return 0;
}

// "yyyy-MM-dd", or empty.
bool IsDate(const std::string& text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// One line per number: plate, first seen, last seen, gone, back, authority, plate type (tabs;
// an empty column for a time that has not come). A number is shown when anything happened to
// it on `since` or later.
int History(const std::string& dataDirectory, const std::string& since) {
  const std::string directory = dataDirectory.empty() ? DataDirectory() : dataDirectory;
  const std::string path = directory + "/" + kSessionFileName;
  std::optional<std::vector<NumberHistoryRow>> rows = HistoryTable::ReadOnly(path);
  if (!rows) {
    std::cerr << "cheyu-cli: no session can be read at " << path << "\n";
    return 1;
  }
  std::string out =
      GbkToUtf8("号牌\t首次出现\t最后出现\t消失时间\t重现时间\t管理部门\t号牌种类\n"_gbk);
  for (const NumberHistoryRow& r : *rows) {
    if (!since.empty() && r.lastSeen < since && r.goneAt < since) continue;
    out += GbkToUtf8(r.plate) + "\t" + r.firstSeen + "\t" + r.lastSeen + "\t" + r.goneAt + "\t" +
           r.backAt + "\t" + GbkToUtf8(r.authority) + "\t" + GbkToUtf8(r.plateType) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

std::function<int()> AddSessionCommand(CLI::App& app, CLI::App** subcommand) {
  auto options = std::make_shared<SessionOptions>();
  CLI::App* session = app.add_subcommand("session", "the session kept by the program");
  session->require_subcommand(1);
  CLI::App* exportCommand = session->add_subcommand(
      "export", "print or write the numbers of the stored query list, one a line (CR LF)");
  const std::map<std::string, StatusChoice> statuses{{"available", StatusChoice::Available},
                                                     {"failed", StatusChoice::Failed},
                                                     {"all", StatusChoice::All},
                                                     {"starred", StatusChoice::Starred}};
  exportCommand
      ->add_option("--status", options->status,
                   "available, failed (no definite answer), all, or starred (the starred "
                   "plates, each with its note after a tab); all when left out")
      ->transform(CLI::CheckedTransformer(statuses, CLI::ignore_case));
  exportCommand->add_option("-o,--output", options->output,
                            "write this number file (GBK unless --encoding says otherwise)");
  exportCommand->add_option("--data-dir", options->dataDirectory,
                            "the folder holding session.sqlite3; the program's data folder "
                            "when left out");
  exportCommand
      ->add_option("--encoding", options->encoding,
                   "gbk or utf8; GBK into a file and UTF-8 to the terminal when left out")
      ->check(CLI::IsMember({"gbk", "utf8"}));
  CLI::App* historyCommand = session->add_subcommand(
      "history", "print the overdue numbers' history: first and last seen, gone and back again");
  auto since = std::make_shared<std::string>();
  auto historyDirectory = std::make_shared<std::string>();
  historyCommand
      ->add_option("--since", *since,
                   "only numbers first seen, seen or gone on this day "
                   "(yyyy-MM-dd) or later")
      ->check([](const std::string& v) { return IsDate(v) ? "" : "a date is written yyyy-MM-dd"; });
  historyCommand->add_option("--data-dir", *historyDirectory,
                             "the folder holding session.sqlite3; the program's data folder "
                             "when left out");
  *subcommand = session;
  return [options, historyCommand, since, historyDirectory] {
    if (*historyCommand) return History(*historyDirectory, *since);
    return Export(*options);
  };
}

}  // namespace cheyu
