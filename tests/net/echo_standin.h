#pragma once
// The stand-in's echo role for transport tests and benchmarks: it answers every request with
// the bytes it received, steered by query parameters (see standin/echo_role.cpp).
#include <string>
#include <string_view>
#include <vector>

#include "support/standin_process.h"

namespace cheyu::test {

// A test CA and a certificate for 127.0.0.1 signed by it, made with openssl in a fresh
// temporary folder, removed again at the end.
class TestCertificates {
 public:
  TestCertificates();
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  std::string caFile() const { return dir_ + "/ca.pem"; }
  std::string certFile() const { return dir_ + "/server.pem"; }
  std::string keyFile() const { return dir_ + "/server.key"; }

 private:
  std::string dir_;
};

class EchoStandin {
 public:
  // With `tls` the echo also listens for TLS with that certificate.
  explicit EchoStandin(const TestCertificates* tls = nullptr);

  // "http://127.0.0.1:<port>" + pathAndQuery, and the same over TLS.
  std::string Plain(std::string_view pathAndQuery = {}) const;
  std::string Tls(std::string_view pathAndQuery = {}) const;
  int plainPort() const { return plainPort_; }
  int tlsPort() const { return tlsPort_; }

 private:
  StandinProcess process_;
  int plainPort_ = 0;
  int tlsPort_ = 0;
};

// "key=" + value percent-encoded, for the steering parameters of the echo.
std::string EchoParam(std::string_view key, std::string_view value);

// An echoed request taken apart: request line, header lines in order, body.
struct EchoedRequest {
  std::string requestLine;
  std::vector<std::string> headers;
  std::string body;
};
EchoedRequest ParseEcho(const std::string& echoed);

}  // namespace cheyu::test
