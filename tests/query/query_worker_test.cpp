// One row's query against the stand-in services: the body as the service received it, the
// token check, the overdue check and what each answer does to the row and the counters.
#include <gtest/gtest.h>

#include "query/query_protocol.h"
#include "query_harness.h"
#include "text/encoding.h"

namespace cheyu::test {
namespace {

const Text kDate = "2024-03-07";

std::string TokenIn(const std::string& body) {
  auto at = body.find("&Token=");
  auto end = body.find("&hphma=");
  return at == std::string::npos || end == std::string::npos ? ""
                                                             : body.substr(at + 7, end - at - 7);
}

TEST(QueryWorker, SendsTheFormBodyByteForByte) {
  struct Case {
    const char* plate;  // UTF-8
    int lineIndex;
    std::string before;  // body up to "&Token="
    std::string after;   // body after the token
  } cases[] = {
      // 8 GBK bytes: "02"; the first entry of 组合框2 is line 1.
      {"京A12345", 0, "hphm=%E4%BA%ACA12345&hpzl=02&id=demo", "&hphma=%E4%BA%ACA&line=1"},
      // 9 GBK bytes: "52".
      {"京AD12345", 0, "hphm=%E4%BA%ACAD12345&hpzl=52&id=demo", "&hphma=%E4%BA%ACA&line=1"},
      // No current entry in 组合框2: line 0; the third line: 3.
      {"沪B0000Z", -1, "hphm=%E6%B2%AAB0000Z&hpzl=02&id=demo", "&hphma=%E6%B2%AAB&line=0"},
      {"粤B-1.2_3", 2, "hphm=%E7%B2%A4B-1.2%5F3&hpzl=52&id=demo", "&hphma=%E7%B2%A4B&line=3"},
      // A Chinese second character: the first 3 bytes end inside it; that lone byte is encoded
      // as the encoding helper turns it.
      {"京警1234", 0, "hphm=%E4%BA%AC%E8%AD%A61234&hpzl=02&id=demo",
       "&hphma=" + UrlEncode(Gbk("京警").substr(0, 3), true, true) + "&line=1"},
  };
  QueryHarness h;
  for (const auto& c : cases) h.AddRows({c.plate});
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    h.controls->lineIndex = cases[i].lineIndex;
    h.RunWorker(i);
  }
  auto bodies = h.Report()["bodies"];
  ASSERT_EQ(bodies.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string body = bodies[i];
    std::string token = TokenIn(body);
    EXPECT_EQ(token.size(), kTokenLength) << body;
    EXPECT_EQ(body, cases[i].before + "&Token=" + token + cases[i].after) << cases[i].plate;
    EXPECT_EQ(body.find(kSecret), std::string::npos);
  }
  // One fresh token per query.
  EXPECT_EQ(h.Report()["tokensIssued"], std::size(cases));
}

TEST(QueryWorker, RecordsEachAnswerInTheRowAndTheCounters) {
  const Text occupied = "已占用"_gbk;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<Colour> colour;
    RowStatus status;
    Text note;
    std::string available;  // the label after the query; "" when not written
  } cases[] = {
      {"ok", {"--query-occupied", "京Z99999"}, kColourAvailable, RowStatus::Available, kDate, "1"},
      {"occupied",
       {"--query-occupied", "京A12345"},
       kColourOccupied,
       RowStatus::Occupied,
       kDate,
       ""},
      {"ok then CR LF",
       {"--query-message", "ok\r\n"},
       kColourQuerying,
       RowStatus::None,
       "ok\r\n",
       ""},
      {"service message",
       {"--query-message", "余额不足"},
       kColourQuerying,
       RowStatus::None,
       Gbk("余额不足"),
       ""},
      {"empty body",
       {"--query-fault-rate", "1", "--query-faults", "empty"},
       kColourQuerying,
       RowStatus::None,
       Gbk("Err.失败"),
       ""},
      {"dropped",
       {"--query-fault-rate", "1", "--query-faults", "drop"},
       kColourQuerying,
       RowStatus::None,
       Gbk("Err.失败"),
       ""},
      {"reset",
       {"--query-fault-rate", "1", "--query-faults", "reset"},
       kColourQuerying,
       RowStatus::None,
       Gbk("Err.失败"),
       ""},
      {"error page",
       {"--query-fault-rate", "1", "--query-faults", "500"},
       kColourQuerying,
       RowStatus::None,
       "<html><body><h1>500 Internal Server Error</h1></body></html>",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QueryHarness h(c.args);
    h.AddRows({"京A12345"});
    h.RunWorker(0);
    EXPECT_EQ(h.PlateColour(0), c.colour);
    EXPECT_EQ(h.list.Status(0), c.status);
    EXPECT_EQ(h.list.CellText(0, 2), c.note);
    EXPECT_EQ(h.controls->Last("available:"), c.available);
    EXPECT_EQ(h.controls->Last("remaining:"), "0");
    EXPECT_EQ(h.state.inFlight, 0);
  }
}

TEST(QueryWorker, TokenOfAnotherLengthSendsNothingAndColoursNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string secret;
  } cases[] = {
      {"31 bytes", {"--token-length", "31"}, kSecret},
      {"33 bytes", {"--token-length", "33"}, kSecret},
      {"wrong secret", {}, "guess"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QueryHarness h(c.args, c.secret);
    h.AddRows({"京A12345"});
    h.RunWorker(0);
    EXPECT_EQ(h.list.CellText(0, 2), Gbk("Token错误"));
    EXPECT_EQ(h.list.Status(0), RowStatus::None);
    EXPECT_FALSE(h.list.CellColourAt(0, 1));
    EXPECT_EQ(h.Report()["requests"], 0);
    EXPECT_EQ(h.controls->Last("remaining:"), "0");
  }
}

TEST(QueryWorker, OverduePlateTurnsBlueWithoutAQuery) {
  struct Case {
    const char* name;
    std::string plate;  // UTF-8
    std::vector<std::string> overdue;
    std::optional<Colour> colour;
    int requests;
  } cases[] = {
      {"inside an entry", "京A12345", {"x", "1京A12345z"}, kColourOverdue, 0},
      {"not in the set", "京A12345", {"京A1234", "京B12345", "A12345"}, kColourAvailable, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QueryHarness h({"--query-occupied", "none"});
    h.AddRows({c.plate});
    for (const auto& e : c.overdue) h.overdue.Append(Gbk(e));
    h.RunWorker(0);
    EXPECT_EQ(h.PlateColour(0), c.colour);
    EXPECT_EQ(h.Report()["requests"], c.requests);
    if (c.requests == 0) {
      EXPECT_EQ(h.list.CellText(0, 2), kDate);
      EXPECT_EQ(h.list.Status(0), RowStatus::None);
    }
    EXPECT_EQ(h.controls->Last("remaining:"), "0");
  }
}

// A row with an empty plate (an empty line of an imported file) is never sent, nor taken for an
// overdue one: nothing is asked, and column 2 says why.
TEST(QueryWorker, EmptyPlateIsNeverSent) {
  for (const std::vector<std::string>& overdue :
       {std::vector<std::string>{}, {"", ""}, {"", "京B1"}}) {
    SCOPED_TRACE(overdue.size());
    QueryHarness h({"--query-occupied", "none"});
    h.AddRows({""});
    for (const auto& e : overdue) h.overdue.Append(Gbk(e));
    h.RunWorker(0);
    EXPECT_EQ(h.PlateColour(0), std::nullopt);
    EXPECT_EQ(h.Report()["requests"], 0);
    EXPECT_EQ(h.Report()["tokensIssued"], 0);
    EXPECT_EQ(GbkToUtf8(h.list.CellText(0, 2)), "号牌为空，未查询");
    EXPECT_EQ(h.list.Status(0), RowStatus::None);
    EXPECT_EQ(h.controls->Last("remaining:"), "0");
  }
}

}  // namespace
}  // namespace cheyu::test
