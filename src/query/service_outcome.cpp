/*
 * Sorts a reply by the status in its header block and words a fault for display: status 0 counts
 * as unreachable, an error status as an HTTP error, and for other statuses the default, Answered,
 * stands.
 */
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

Text FaultText(const ServiceFault& fault) {
  Text out = fault.service == QueryService::Token ? "令牌服务"_gbk : "查询服务"_gbk;
  switch (fault.outcome.reply) {
    // Adds nothing, which leaves the bare service name.
    case ServiceReply::Answered:
      break;
    case ServiceReply::Unreachable:
      out += "无法连接"_gbk;
      break;
    case ServiceReply::HttpError:
      out += "返回HTTP错误"_gbk + std::to_string(fault.outcome.status);
      break;
  }
  return out;
}

}  // namespace cheyu
