#pragma once
// The query benches' anchor: a bare two-thread libcurl loop. Each thread takes the next plate
// and makes a row's two exchanges, the token and then the query, each on a new handle (and so a
// new connection), with the bytes the program sends. Returns each row's answer body.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "plain_curl_post.h"
#include "query/credentials_provider.h"
#include "query/query_protocol.h"

namespace cheyu::bench {

inline std::vector<std::string> BareQueryLoop(const std::string& tokenUrl,
                                              const std::string& queryUrl,
                                              const std::string& account, const std::string& secret,
                                              const std::vector<std::string>& gbkPlates) {
  const std::string tokenForm = BuildTokenRequestBody(account, secret);
  std::vector<std::string> answers(gbkPlates.size());
  std::atomic<std::size_t> next{0};
  auto loop = [&] {
    for (std::size_t i; (i = next++) < gbkPlates.size();) {
      const std::string token = PlainCurlPost(tokenUrl, tokenForm);
      answers[i] = PlainCurlPost(queryUrl, BuildQueryBody(gbkPlates[i], account, token, 0));
    }
  };
  std::thread first(loop), second(loop);
  first.join();
  second.join();
  return answers;
}

}  // namespace cheyu::bench
