#include "query/query_protocol.h"

#include <string>

#include "text/encoding.h"

namespace cheyu {

Text BuildQueryBody(std::string_view plate, std::string_view account, std::string_view token,
                    int lineIndex) {
  Text body = "hphm=";
  body += UrlEncode(plate, true, true);
  body += "&hpzl=";
  body += plate.size() == 8 ? "02" : "52";
  body += "&id=";
  body += account;
  body += "&Token=";
  body += token;
  body += "&hphma=";
  body += UrlEncode(plate.substr(0, 3), true, true);
  body += "&line=";
  body += std::to_string(lineIndex + 1);
  return body;
}

QueryAnswer ReadQueryAnswer(std::string_view body) {
  static const Text kOccupied = "已占用"_gbk;
  QueryAnswer answer;
  answer.text = Text(body.substr(0, body.find('\0')));
  if (answer.text.empty()) {
    answer.kind = AnswerKind::Failure;
  } else if (answer.text == "ok") {
    answer.kind = AnswerKind::Available;
  } else if (answer.text == kOccupied) {
    answer.kind = AnswerKind::Occupied;
  } else {
    answer.kind = AnswerKind::Message;
  }
  return answer;
}

}  // namespace cheyu
