#pragma once
// Settings: built-in defaults, each overridable by a CHEYU_* variable, read once at start.
#include <functional>
#include <string>

#include "app/regions/region_catalogue.h"
#include "text/text.h"

namespace cheyu {

struct Settings {
  Text infoServiceBase;          // CHEYU_INFO_BASE
  Text queryEndpoint;            // CHEYU_QUERY_ENDPOINT
  Text tokenEndpoint;            // CHEYU_TOKEN_ENDPOINT
  Text account;                  // CHEYU_ACCOUNT
  std::string accountSecret;     // CHEYU_ACCOUNT_SECRET; never logged, shown or written
  Text releaseUrl;               // CHEYU_RELEASE_URL
  std::string releasePublicKey;  // CHEYU_RELEASE_PUBKEY (hex)
  std::string caBundle;          // CHEYU_CA_BUNDLE: an extra CA file for TLS
  SiteTable sites;               // CHEYU_SITES, or the built-in addresses made https
  // CHEYU_WATCH_INTERVAL_SECONDS: 盯号's interval in seconds in place of the box's minutes, for
  // tests and demonstrations; 0 (unset or unreadable): the box's minutes.
  double watchIntervalSeconds = 0;
};

// Reads the variables through `getenv` (the process environment when left out).
Settings ReadSettings(const std::function<const char*(const char*)>& getenv = {});

}  // namespace cheyu
