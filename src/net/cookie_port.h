#pragma once
// Where the browser's cookies come from: the embedded browser's cookie store, asked for the
// cookies of one URL. The GUI implements it over Qt WebEngine's store; tests use a double.
#include "text/text.h"

namespace cheyu {

class CookiePort {
 public:
  virtual ~CookiePort() = default;
  // "name=value; name=value" of the cookies for `url` that page scripts see (no HttpOnly ones);
  // empty when there are none or the store cannot answer.
  virtual Text ScriptCookies(const Text& url) = 0;
  // The same, HttpOnly cookies included.
  virtual Text AllCookies(const Text& url) = 0;
};

}  // namespace cheyu
