#pragma once
// How one of the two outside services (the token service, the query service) met a request,
// and the log line of an outage: said once per run and per cause, naming the service, never
// an address, the secret or a token.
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

// From the header block HttpRequest handed back (empty when no answer came).
ServiceOutcome OutcomeOfAnswer(const Text& headerBlock);

// The line for an outage of `service`; empty for an answer.
Text OutageLine(QueryService service, const ServiceOutcome& outcome);

}  // namespace cheyu
