#pragma once
// The stand-in regional site for the harvest tests: a logged-in session's cookie text, posts as
// the harvest makes them, and the endpoint requests the site received.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/standin_process.h"

namespace cheyu::test {

struct StandinSite {
  explicit StandinSite(std::vector<std::string> options) : process(WithRole(std::move(options))) {
    client.set_keep_alive(false);
  }
  static std::vector<std::string> WithRole(std::vector<std::string> options) {
    options.insert(options.begin(), {"--role", "site"});
    return options;
  }
  // The cookie text of a new logged-in session (HttpOnly session cookie and token).
  std::string Session() {
    auto r = client.Get("/__session");
    return r && r->status == 200 ? r->body : "";
  }
  // A form post to an endpoint with the harvest's header lines and `cookies`.
  httplib::Result Post(const std::string& path, const std::string& body,
                       const std::string& cookies) {
    httplib::Headers headers = {{"Cookie", cookies}, {"X-Requested-With", "XMLHttpRequest"}};
    return client.Post(path, headers, body, "application/x-www-form-urlencoded; charset=UTF-8");
  }
  // Every endpoint request so far: path, cookie, body, bodyHex, setCookie, session.
  nlohmann::json Requests() {
    auto r = client.Get("/__requests");
    return r ? nlohmann::json::parse(r->body) : nlohmann::json::array();
  }
  std::string base() const { return process.base(); }

  StandinProcess process;
  httplib::Client client{"127.0.0.1", process.port()};
};

}  // namespace cheyu::test
