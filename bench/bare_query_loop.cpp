// bare_query_loop TOKEN_URL QUERY_URL ACCOUNT SECRET FILE: the anchor of `cheyu-cli query` as a
// process. Reads the number file (GBK, CR LF), queries every plate through the bare two-thread
// loop and prints "plate<TAB>answer" lines as the command does. Used by bench_query.
#include <curl/curl.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bare_query_loop.h"
#include "text/encoding.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: bare_query_loop TOKEN_URL QUERY_URL ACCOUNT SECRET FILE\n");
    return 2;
  }
  std::ifstream in(argv[5], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> plates;
  for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
    plates.push_back(bytes.substr(at, end - at));
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::vector<std::string> answers =
      cheyu::bench::BareQueryLoop(argv[1], argv[2], argv[3], argv[4], plates);
  std::string out;
  for (std::size_t i = 0; i < plates.size(); ++i)
    out.append(cheyu::GbkToUtf8(plates[i]))
        .append("\t")
        .append(cheyu::GbkToUtf8(answers[i]))
        .append("\n");
  std::fwrite(out.data(), 1, out.size(), stdout);
  curl_global_cleanup();
  return 0;
}
