#include "net/echo_standin.h"

#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"
#include "text/encoding.h"

namespace cheyu::test {

TestCertificates::TestCertificates() {
  dir_ = MakeTempDir("cheyu-tls");
  std::ofstream(dir_ + "/server.ext") << "subjectAltName=IP:127.0.0.1\n"
                                         "basicConstraints=CA:FALSE\n"
                                         "extendedKeyUsage=serverAuth\n";
  const std::string d = "'" + dir_ + "'";
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  const std::string commands = "openssl req -x509" + key + " -keyout " + d + "/ca.key -out " + d +
                               "/ca.pem -days 2 -subj '/CN=cheyu test CA' && "
                               "openssl req" +
                               key + " -keyout " + d + "/server.key -out " + d +
                               "/server.csr -subj '/CN=127.0.0.1' && "
                               "openssl x509 -req -in " +
                               d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
                               "/ca.key -CAcreateserial -out " + d +
                               "/server.pem -days 2 -extfile " + d + "/server.ext";
  if (std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) != 0) {
    throw std::runtime_error("openssl could not make the test certificates");
  }
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

namespace {
std::vector<std::string> TlsArgs(const TestCertificates* tls) {
  std::vector<std::string> args{"--role", "echo"};
  if (tls) {
    args.insert(args.end(), {"--echo-tls-cert", tls->certFile(), "--echo-tls-key", tls->keyFile()});
  }
  return args;
}
}  // namespace

EchoStandin::EchoStandin(const TestCertificates* tls) : process_(TlsArgs(tls)) {
  httplib::Client client("127.0.0.1", process_.port());
  auto res = client.Get("/echo/ports");
  if (!res || res->status != 200) throw std::runtime_error("echo role did not answer");
  std::istringstream in(res->body);
  std::string word;
  in >> word >> plainPort_ >> word >> tlsPort_;
}

std::string EchoStandin::Plain(std::string_view pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(plainPort_) + std::string(pathAndQuery);
}

std::string EchoStandin::Tls(std::string_view pathAndQuery) const {
  return "https://127.0.0.1:" + std::to_string(tlsPort_) + std::string(pathAndQuery);
}

std::string EchoParam(std::string_view key, std::string_view value) {
  return std::string(key) + "=" + UrlEncode(value, true);
}

EchoedRequest ParseEcho(const std::string& echoed) {
  EchoedRequest r;
  size_t headEnd = echoed.find("\r\n\r\n");
  if (headEnd == std::string::npos) return r;
  r.body = echoed.substr(headEnd + 4);
  std::string_view head(echoed.data(), headEnd);
  size_t pos = 0;
  bool first = true;
  while (pos <= head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string_view::npos) end = head.size();
    std::string line(head.substr(pos, end - pos));
    if (first) {
      r.requestLine = line;
      first = false;
    } else {
      r.headers.push_back(line);
    }
    pos = end + 2;
  }
  return r;
}

}  // namespace cheyu::test
