#pragma once
// Where a query gets its account name and a fresh access token before every single query.
// Neither the account secret nor a token is ever logged or shown.
#include <string>

#include "query/service_outcome.h"
#include "text/text.h"

namespace cheyu {

class CredentialsProvider {
 public:
  virtual ~CredentialsProvider() = default;
  // The account name at the query service, sent as "id".
  virtual Text Account() const = 0;
  // A fresh token; whatever came back, or empty when none could be had. The caller checks the
  // length. `outcome`, when given, says how the token service met the request.
  virtual Text FetchToken(ServiceOutcome* outcome = nullptr) = 0;
  // False when there is nowhere to get a token from (no token endpoint set).
  virtual bool Configured() const = 0;
};

// Tokens from a token endpoint: each call POSTs "account=…&secret=…" (both percent-encoded
// byte for byte) to the endpoint and takes the answer body as the token. The secret goes in the
// body, never in the address, so it does not land in server or proxy logs.
class TokenEndpointCredentials : public CredentialsProvider {
 public:
  TokenEndpointCredentials(Text endpoint, Text account, std::string secret);
  Text Account() const override { return account_; }
  Text FetchToken(ServiceOutcome* outcome = nullptr) override;
  bool Configured() const override { return !endpoint_.empty(); }

 private:
  Text endpoint_;
  Text account_;
  std::string secret_;
};

// The request body of the token endpoint (exposed for the stand-in's tests).
Text BuildTokenRequestBody(std::string_view account, std::string_view secret);

}  // namespace cheyu
