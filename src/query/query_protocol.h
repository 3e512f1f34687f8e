#pragma once
// The query service's form body and the reading of its answer.
#include <string_view>

#include "text/text.h"

namespace cheyu {

// A token must be exactly this many bytes; any other length is "Token错误".
inline constexpr std::size_t kTokenLength = 32;

// "hphm=…&hpzl=…&id=…&Token=…&hphma=…&line=…": the plate and its first 3 bytes URL-encoded as
// UTF-8, "02" for an 8-byte plate and "52" otherwise, account and token as they are, and the
// 1-based query line (0 with no line chosen, `lineIndex` -1).
Text BuildQueryBody(std::string_view plate, std::string_view account, std::string_view token,
                    int lineIndex);

enum class AnswerKind { Failure, Available, Occupied, Message };

struct QueryAnswer {
  AnswerKind kind = AnswerKind::Failure;
  Text text;  // the answer up to its first NUL
};

// Compares the answer byte for byte: empty is a failure, "ok" available, "已占用" occupied,
// anything else a message of the service shown as it came.
QueryAnswer ReadQueryAnswer(std::string_view body);

}  // namespace cheyu
