#include "query/service_outcome.h"

#include <string>

#include "net/http_status.h"
#include "text/encoding.h"

namespace cheyu {

ServiceOutcome OutcomeOfAnswer(const Text& headerBlock) {
  ServiceOutcome outcome;
  outcome.status = HttpStatusOf(headerBlock);
  if (outcome.status == 0) {
    outcome.reply = ServiceReply::Unreachable;
  } else if (IsHttpError(outcome.status)) {
    outcome.reply = ServiceReply::HttpError;
  }
  return outcome;
}

Text OutageLine(QueryService service, const ServiceOutcome& outcome) {
  const bool token = service == QueryService::Token;
  switch (outcome.reply) {
    case ServiceReply::Answered:
      break;
    case ServiceReply::Unreachable:
      return token ? "令牌服务无法连接，查询无法取得令牌"_gbk
                   : "查询服务无法连接，号码未能查询"_gbk;
    case ServiceReply::HttpError:
      return (token ? "令牌服务返回HTTP错误"_gbk : "查询服务返回HTTP错误"_gbk) +
             std::to_string(outcome.status) +
             (token ? "，查询无法取得令牌"_gbk : "，号码未能查询"_gbk);
  }
  return {};
}

}  // namespace cheyu
