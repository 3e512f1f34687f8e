// The exit status of cheyu-cli query: 0 when some number got a definite answer, 2 (and one line
// on stderr) when the services are not configured, 3 when no number got a definite answer; the
// printed rows stay as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "query/query_harness.h"
#include "support/file_bytes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

namespace fs = std::filesystem;

std::size_t LineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class CliQueryStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(file, Gbk("京A00000\r\n京A00001\r\n"));
    setenv("CHEYU_ACCOUNT", kAccount, 1);
    setenv("CHEYU_ACCOUNT_SECRET", kSecret, 1);
  }
  void TearDown() override {
    unsetenv("CHEYU_QUERY_ENDPOINT");
    unsetenv("CHEYU_TOKEN_ENDPOINT");
  }
  void Point(const std::string& query, const std::string& token) {
    for (auto [name, value] :
         {std::pair{"CHEYU_QUERY_ENDPOINT", query}, std::pair{"CHEYU_TOKEN_ENDPOINT", token}}) {
      if (value.empty()) {
        unsetenv(name);
      } else {
        setenv(name, value.c_str(), 1);
      }
    }
  }
  const TempDir folder{"cheyu-cli-status"};
  const fs::path file = folder.path() / "numbers.txt";
};

TEST_F(CliQueryStatus, ServicesNotConfiguredAskNothing) {
  QueryHarness h;
  struct Case {
    std::string query, token, names;
  } cases[] = {
      {"", "", "CHEYU_QUERY_ENDPOINT and CHEYU_TOKEN_ENDPOINT"},
      {"", h.base() + "/token", "CHEYU_QUERY_ENDPOINT"},
      {h.base() + "/query", "", "CHEYU_TOKEN_ENDPOINT"},
  };
  for (const auto& c : cases) {
    Point(c.query, c.token);
    ProgramRun r = RunCli("query " + file.string());
    EXPECT_EQ(r.status, 2) << c.names;
    EXPECT_EQ(r.out, "") << c.names;
    EXPECT_EQ(LineCount(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << r.err;
  }
  EXPECT_EQ(h.Report()["requests"], 0);
  EXPECT_EQ(h.Report()["tokensIssued"], 0);
}

TEST_F(CliQueryStatus, NoDefiniteAnswerIsNoSuccess) {
  QueryHarness h({"--query-fault-rate", "1", "--query-faults", "empty"});
  Point(h.base() + "/query", h.base() + "/token");
  ProgramRun r = RunCli("query " + file.string());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "京A00000\tErr.失败\n京A00001\tErr.失败\n");
  EXPECT_NE(r.err.find("no number got a definite answer"), std::string::npos) << r.err;
}

TEST_F(CliQueryStatus, OneDefiniteAnswerIsEnough) {
  QueryHarness h({"--query-message", "系统繁忙", "--query-occupied", "京A00001"});
  // Every query is answered with the message: no definite answer.
  Point(h.base() + "/query", h.base() + "/token");
  ProgramRun busy = RunCli("query " + file.string());
  EXPECT_EQ(busy.status, 3);
  EXPECT_EQ(busy.out, "京A00000\t系统繁忙\n京A00001\t系统繁忙\n");

  QueryHarness normal({"--query-occupied", "京A00001"});
  Point(normal.base() + "/query", normal.base() + "/token");
  ProgramRun r = RunCli("query " + file.string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "京A00000\tok\n京A00001\t已占用\n");
}

// A service that is out pauses the run; without --retry-for the run gives up at once, with it
// after that long. Either way the numbers not asked are printed as such and the status is 3.
TEST_F(CliQueryStatus, AnOutageSaysWhatCouldNotBeAsked) {
  QueryHarness h({"--query-fault-rate", "1", "--query-faults", "drop"});
  Point(h.base() + "/query", h.base() + "/token");
  WriteFile(file, Gbk("京A00000\r\n京A00001\r\n京A00002\r\n"));
  for (const char* retry : {"", "--retry-for 1s "}) {
    SCOPED_TRACE(retry);
    const auto start = std::chrono::steady_clock::now();
    ProgramRun r = RunCli(std::string("query ") + retry + file.string());
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "京A00000\t未查询\n京A00001\t未查询\n京A00002\t未查询\n");
    EXPECT_NE(r.err.find("3 numbers could not be asked (查询服务无法连接)"), std::string::npos)
        << r.err;
    if (*retry) {
      EXPECT_GE(took, 1.0);
    }
  }
  EXPECT_NE(RunCli("query --retry-for soon " + file.string()).status, 0);
}

}  // namespace
}  // namespace cheyu::test
