// cheyu-cli query FILE against the stand-in services: each plate with its result, two at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "lists/number_file_fixtures.h"
#include "query/query_harness.h"
#include "support/file_bytes.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

// Starts the built cheyu-cli against a QueryHarness and checks both ends: the rows the program
// prints and the requests the harness reports. Addresses and account travel through environment
// variables, which must be set before RunCli starts the program. Nothing here unsets them, so both
// tests set all four anew for their own harness.
TEST(CliQuery, PrintsEachPlateWithItsResult) {
  // The 20 ms delay keeps a request open long enough for others to overlap it, which gives the
  // maxConcurrent bound below something to measure.
  QueryHarness h({"--query-occupied", "京A00001", "--query-delay-ms", "20"});
  setenv("CHEYU_QUERY_ENDPOINT", (h.base() + "/query").c_str(), 1);
  setenv("CHEYU_TOKEN_ENDPOINT", (h.base() + "/token").c_str(), 1);
  setenv("CHEYU_ACCOUNT", kAccount, 1);
  setenv("CHEYU_ACCOUNT_SECRET", kSecret, 1);
  TempDir folder{"cheyu-cli-query"};
  const std::string file = folder / "numbers.txt";
  WriteFile(file, Gbk("京A00000\r\n京A00001\r\n京A00002\r\n京A00003\r\n"));

  EXPECT_EQ(RunCli("query --line 2 '" + file + "'").out,
            "京A00000\tok\n京A00001\t已占用\n京A00002\tok\n京A00003\tok\n");
  auto report = h.Report();
  EXPECT_EQ(report["requests"], 4);
  EXPECT_LE(report["maxConcurrent"], 2);
  for (const auto& body : report["bodies"]) {
    EXPECT_TRUE(body.get<std::string>().ends_with("&line=2")) << body;
  }
}

// The same plates whatever editor saved the file; the empty line's row is never sent.
TEST(CliQuery, EveryEditorsFileAsksTheSamePlates) {
  QueryHarness h({"--query-occupied", "粤B6789C"});
  setenv("CHEYU_QUERY_ENDPOINT", (h.base() + "/query").c_str(), 1);
  setenv("CHEYU_TOKEN_ENDPOINT", (h.base() + "/token").c_str(), 1);
  setenv("CHEYU_ACCOUNT", kAccount, 1);
  setenv("CHEYU_ACCOUNT_SECRET", kSecret, 1);
  TempDir folder{"cheyu-cli-query"};
  int requests = 0;
  for (const SavedFile& saved : kSavedFiles) {
    SCOPED_TRACE(saved.name);
    const std::string file = folder / saved.name;
    WriteFile(file, SavedBytes(saved, SavedPlates()));
    EXPECT_EQ(RunCli("query '" + file + "'").out,
              "京A12345\tok\n\t号牌为空，未查询\n粤B6789C\t已占用\n沪C1D2E\tok\n");
    // The harness counts from its start and outlives the loop, so the expected total grows 3, 6, 9
    // from file to file.
    requests += 3;
    EXPECT_EQ(h.Report()["requests"], requests);
  }
}

}  // namespace
}  // namespace cheyu::test
