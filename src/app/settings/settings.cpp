#include "app/settings/settings.h"

#include <cstdlib>

#include "app/settings/build_defaults.h"

namespace cheyu {

Settings ReadSettings(const std::function<const char*(const char*)>& getenvFn) {
  auto get = [&](const char* name, const char* fallback) -> std::string {
    // Read at start; the environment is set only before any thread runs.
    const char* v = getenvFn ? getenvFn(name) : std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    return v ? std::string(v) : std::string(fallback);
  };
  Settings s;
  s.infoServiceBase = get("CHEYU_INFO_BASE", CHEYU_DEFAULT_INFO_BASE);
  s.queryEndpoint = get("CHEYU_QUERY_ENDPOINT", CHEYU_DEFAULT_QUERY_ENDPOINT);
  s.tokenEndpoint = get("CHEYU_TOKEN_ENDPOINT", CHEYU_DEFAULT_TOKEN_ENDPOINT);
  s.account = get("CHEYU_ACCOUNT", "");
  s.accountSecret = get("CHEYU_ACCOUNT_SECRET", "");
  s.releaseUrl = get("CHEYU_RELEASE_URL", CHEYU_DEFAULT_RELEASE_URL);
  s.releasePublicKey = get("CHEYU_RELEASE_PUBKEY", CHEYU_DEFAULT_RELEASE_PUBKEY);
  s.caBundle = get("CHEYU_CA_BUNDLE", "");
  const std::string watchSeconds = get("CHEYU_WATCH_INTERVAL_SECONDS", "");
  char* end = nullptr;
  const double seconds = std::strtod(watchSeconds.c_str(), &end);
  if (!watchSeconds.empty() && end && *end == '\0' && seconds > 0 && seconds <= 3600) {
    s.watchIntervalSeconds = seconds;
  }
  std::string sites = get("CHEYU_SITES", "");
  s.sites = sites.empty() ? BuildSiteTable(BuiltInSiteAddressText())
                          : SiteTableFromSetting(sites, RegionCatalogue().size());
  return s;
}

}  // namespace cheyu
