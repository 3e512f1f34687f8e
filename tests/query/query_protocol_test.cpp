// Reading the query service's answer: byte for byte, up to the first NUL.
#include <gtest/gtest.h>

#include "query/query_protocol.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

TEST(ReadQueryAnswer, ComparesTheAnswerByteForByte) {
  const Text occupied = "已占用"_gbk;
  struct Case {
    std::string body;
    AnswerKind kind;
    std::string text;
  } cases[] = {
      {"", AnswerKind::Failure, ""},
      {std::string("\0ok", 3), AnswerKind::Failure, ""},
      {"ok", AnswerKind::Available, "ok"},
      {std::string("ok\0tail", 7), AnswerKind::Available, "ok"},
      {"ok\r\n", AnswerKind::Message, "ok\r\n"},
      {"OK", AnswerKind::Message, "OK"},
      {" ok", AnswerKind::Message, " ok"},
      {occupied, AnswerKind::Occupied, occupied},
      {occupied + "\r\n", AnswerKind::Message, occupied + "\r\n"},
      // The same word in UTF-8 is not the service's GBK answer.
      {"已占用", AnswerKind::Message, "已占用"},
  };
  for (const auto& c : cases) {
    QueryAnswer a = ReadQueryAnswer(c.body);
    EXPECT_EQ(a.kind, c.kind) << c.body;
    EXPECT_EQ(a.text, c.text) << c.body;
  }
}

}  // namespace
}  // namespace cheyu
