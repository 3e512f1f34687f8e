#pragma once
// How one of the two outside services (the token service, the query service) met a request,
// and the words for an outage: naming the service, never an address, the secret or a token.
#include "text/text.h"

namespace cheyu {

enum class QueryService { Token, Query };

enum class ServiceReply {
  Answered,     // an answer came with a status below 400
  Unreachable,  // no answer at all (no connection, the connection dropped)
  HttpError,    // an answer with a 4xx or 5xx status
};

struct ServiceOutcome {
  ServiceReply reply = ServiceReply::Answered;
  int status = 0;  // the HTTP status of an answer
};

// A request that failed because of the service, not because of the row.
struct ServiceFault {
  QueryService service = QueryService::Query;
  ServiceOutcome outcome;
  friend bool operator==(const ServiceFault& a, const ServiceFault& b) {
    return a.service == b.service && a.outcome.reply == b.outcome.reply &&
           a.outcome.status == b.outcome.status;
  }
};

// From the header block HttpRequest handed back (empty when no answer came).
ServiceOutcome OutcomeOfAnswer(const Text& headerBlock);

// "查询服务无法连接", "令牌服务返回HTTP错误403".
Text FaultText(const ServiceFault& fault);

}  // namespace cheyu
