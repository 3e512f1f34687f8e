// bench_http: 2,000 sequential form POSTs to the loopback echo stand-in, through HttpRequest and
// through a minimal libcurl loop that sends the same bytes with one easy handle per request.
// Prints both times and the ratio of their lower-quartile alternating rounds (goal: HttpRequest /
// plain curl <= 1.10).
#include "bench_timing.h"
#include "plain_curl_post.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "net/echo_standin.h"
#include "net/http_request.h"

namespace {

constexpr int kRequests = 2000;
constexpr int kRounds = 40;  // of kRequests / kRounds requests each
const std::string kForm = "hphm=%E4%BA%ACA12345&hpzl=02&id=17&Token=t0k3n&hphma=%E4%BA%ACA&line=1";

}  // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  cheyu::test::EchoStandin echo;
  const std::string url = echo.Plain("/query");

  const std::string ours = cheyu::HttpRequest(url, cheyu::kHttpPost, kForm);
  const std::string plain = cheyu::bench::PlainCurlPost(url, kForm);
  if (ours.empty() || ours != plain) {
    std::fprintf(stderr, "the two loops do not send the same bytes:\n%s\n---\n%s\n", ours.c_str(),
                 plain.c_str());
    return 1;
  }

  // The two loops take turns in short rounds, so that a slower spell of the machine falls on
  // both alike; each loop's cost is its lower-quartile round, which a spell cannot make faster.
  double total[2] = {0, 0};
  std::vector<double> rounds[2];
  int failed = 0;
  for (int round = 0; round < kRounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (round + turn) % 2;  // who goes first alternates
      const double ms = 1000 * cheyu::bench::Seconds([&] {
                          for (int i = 0; i < kRequests / kRounds; ++i) {
                            failed += (which == 0 ? cheyu::HttpRequest(url, cheyu::kHttpPost, kForm)
                                                  : cheyu::bench::PlainCurlPost(url, kForm))
                                          .empty();
                          }
                        });
      total[which] += ms;
      rounds[which].push_back(ms);
    }
  }
  double quartile[2];
  for (int which = 0; which < 2; ++which) {
    auto& r = rounds[which];
    std::nth_element(r.begin(), r.begin() + kRounds / 4, r.end());
    quartile[which] = r[kRounds / 4];
  }
  std::printf("%d sequential form POSTs to the loopback echo each, in %d alternating rounds\n",
              kRequests, kRounds);
  std::printf("  HttpRequest     %8.1f ms  (%.1f us per request; lower-quartile round %.1f us)\n",
              total[0], 1000 * total[0] / kRequests, 1000 * quartile[0] * kRounds / kRequests);
  std::printf("  plain libcurl   %8.1f ms  (%.1f us per request; lower-quartile round %.1f us)\n",
              total[1], 1000 * total[1] / kRequests, 1000 * quartile[1] * kRounds / kRequests);
  std::printf("  ratio           %8.3f  (lower-quartile rounds; goal <= 1.10)\n",
              quartile[0] / quartile[1]);
  if (failed) std::printf("  %d requests failed\n", failed);
  curl_global_cleanup();
  return failed ? 1 : 0;
}
