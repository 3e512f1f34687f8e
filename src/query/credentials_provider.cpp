#include "query/credentials_provider.h"

#include "net/http_request.h"
#include "text/encoding.h"

namespace cheyu {

TokenEndpointCredentials::TokenEndpointCredentials(Text endpoint, Text account, std::string secret)
    : endpoint_(std::move(endpoint)), account_(std::move(account)), secret_(std::move(secret)) {}

Text TokenEndpointCredentials::FetchToken(ServiceOutcome* outcome) {
  if (endpoint_.empty()) return {};  // said once at the start of the run
  Text headers;
  Text token = HttpRequest(endpoint_, kHttpPost, BuildTokenRequestBody(account_, secret_), nullptr,
                           nullptr, {}, &headers);
  if (outcome) *outcome = OutcomeOfAnswer(headers);
  return token;
}

Text BuildTokenRequestBody(std::string_view account, std::string_view secret) {
  // Both are settings taken as they stand: their bytes go out as they are, percent-encoded.
  return "account=" + UrlEncode(account, true) + "&secret=" + UrlEncode(secret, true);
}

}  // namespace cheyu
