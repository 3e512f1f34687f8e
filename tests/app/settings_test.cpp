/*
 * Checks how ReadSettings turns named variables into settings: defaults when the lookup gives
 * null, overrides when it gives text. The lookup is passed in as a function, so the tests supply
 * values from a map or a table and don't depend on the process environment.
 */
#include "app/settings/settings.h"

#include <gtest/gtest.h>

#include <map>

namespace cheyu {
namespace {

TEST(Settings, DefaultsAndOverrides) {
  std::map<std::string, std::string> env;
  // Holds env by reference, so the assignment further down changes what the second read sees.
  auto get = [&](const char* n) -> const char* {
    auto it = env.find(n);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  Settings d = ReadSettings(get);
  EXPECT_EQ(d.sites.size(), 53u);
  EXPECT_EQ(d.sites[0], "https://bj.122.gov.cn");
  EXPECT_TRUE(d.account.empty());

  env = {{"CHEYU_INFO_BASE", "http://127.0.0.1:1"},
         {"CHEYU_QUERY_ENDPOINT", "http://127.0.0.1:2/q"},
         {"CHEYU_SITES", "http://127.0.0.1:3"},
         {"CHEYU_ACCOUNT", "acc"},
         {"CHEYU_ACCOUNT_SECRET", "sec"}};
  Settings s = ReadSettings(get);
  EXPECT_EQ(s.infoServiceBase, "http://127.0.0.1:1");
  EXPECT_EQ(s.queryEndpoint, "http://127.0.0.1:2/q");
  // A single address in CHEYU_SITES still leaves 53 entries.
  EXPECT_EQ(s.sites.size(), 53u);
  EXPECT_EQ(s.sites[7], "http://127.0.0.1:3");  // stays http
  EXPECT_EQ(s.account, "acc");
  EXPECT_EQ(s.accountSecret, "sec");
}

// "2s" gives 0, not 2: text after the number voids the whole value.
TEST(Settings, WatchIntervalInSecondsOnlyWhenReadable) {
  const std::pair<const char*, double> cases[] = {{"1", 1},  {"0.5", 0.5}, {"", 0},    {"0", 0},
                                                  {"-3", 0}, {"2s", 0},    {"7200", 0}};
  for (auto [text, seconds] : cases) {
    auto get = [&](const char* n) -> const char* {
      return std::string(n) == "CHEYU_WATCH_INTERVAL_SECONDS" ? text : nullptr;
    };
    EXPECT_EQ(ReadSettings(get).watchIntervalSeconds, seconds) << text;
  }
  EXPECT_EQ(ReadSettings([](const char*) -> const char* { return nullptr; }).watchIntervalSeconds,
            0);
}

}  // namespace
}  // namespace cheyu
