// Role "echo": answers every request with the exact bytes it received (request line, headers,
// body), on its own raw listeners so nothing is re-parsed or re-ordered on the way. The query
// string of a request steers the answer:
//   status=<n>    status code (default 200)
//   hdr=<line>    a header line added to the answer as written (repeatable), e.g.
//                 "Set-Cookie: sid=abc; Path=/" or "Location: /next"
//   delay=<ms>    wait before answering
//   close=1       close the connection without answering
//   truncate=1    announce the whole echo but send only half of it, then close
//   lf=1          end the answer's header lines in LF alone
// The HTTP port of the stand-in serves GET /echo/ports: "plain <port>\ntls <port>\n" (tls 0
// unless --echo-tls-cert and --echo-tls-key are given).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "role.h"

namespace cheyu::standin {
namespace {

std::string g_certFile;
std::string g_keyFile;

// One accepted connection, plain or TLS.
class Connection {
 public:
  Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~Connection() {
    if (ssl_) {
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  long Read(char* buf, size_t n) {
    if (ssl_) return SSL_read(ssl_, buf, static_cast<int>(n));
    return ::recv(fd_, buf, n, 0);
  }
  bool Write(const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
      long n = ssl_ ? SSL_write(ssl_, data.data() + done, static_cast<int>(data.size() - done))
                    : ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
  SSL* ssl_;
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerCopy(std::string s) {
  for (char& c : s) c = Lower(c);
  return s;
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        c = Lower(c);
        return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
      };
      int hi = hex(s[i + 1]), lo = hex(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

struct Steering {
  int status = 200;
  std::vector<std::string> headers;
  int delayMs = 0;
  bool close = false;
  bool truncate = false;
  bool bareLf = false;
};

Steering ReadSteering(const std::string& requestLine) {
  Steering st;
  size_t sp1 = requestLine.find(' ');
  size_t sp2 = requestLine.rfind(' ');
  if (sp1 == std::string::npos || sp2 <= sp1) return st;
  std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t q = target.find('?');
  if (q == std::string::npos) return st;
  std::string_view query(target);
  query.remove_prefix(q + 1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key(pair.substr(0, eq));
    std::string value = PercentDecode(pair.substr(eq + 1));
    if (key == "status") st.status = std::atoi(value.c_str());
    if (key == "hdr") st.headers.push_back(value);
    if (key == "delay") st.delayMs = std::atoi(value.c_str());
    if (key == "close") st.close = value == "1";
    if (key == "truncate") st.truncate = value == "1";
    if (key == "lf") st.bareLf = value == "1";
  }
  return st;
}

// The length of the body that follows the header block, from its Content-Length line.
size_t BodyLength(const std::string& head) {
  std::string lower = LowerCopy(head);
  size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return static_cast<size_t>(std::strtoull(lower.c_str() + at + 17, nullptr, 10));
}

void Serve(std::unique_ptr<Connection> conn) {
  std::string request;
  char buf[16384];
  size_t headEnd;
  while ((headEnd = request.find("\r\n\r\n")) == std::string::npos) {
    long n = conn->Read(buf, sizeof buf);
    if (n <= 0) return;
    request.append(buf, static_cast<size_t>(n));
  }
  headEnd += 4;
  const size_t total = headEnd + BodyLength(request.substr(0, headEnd));
  while (request.size() < total) {
    long n = conn->Read(buf, sizeof buf);
    if (n <= 0) break;
    request.append(buf, static_cast<size_t>(n));
  }

  const std::string requestLine = request.substr(0, request.find("\r\n"));
  Steering st = ReadSteering(requestLine);
  if (st.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(st.delayMs));
  if (st.close) return;

  const std::string eol = st.bareLf ? "\n" : "\r\n";
  std::string answer = "HTTP/1.1 " + std::to_string(st.status) + " Echo" + eol;
  for (const auto& h : st.headers) answer += h + eol;
  answer += "Content-Type: application/octet-stream" + eol;
  answer += "Content-Length: " + std::to_string(request.size()) + eol;
  answer += "Connection: close" + eol + eol;
  const bool head = requestLine.starts_with("HEAD ");
  if (!head) answer += st.truncate ? request.substr(0, request.size() / 2) : request;
  conn->Write(answer);
}

struct Listener {
  int fd = -1;
  int port = 0;
  SSL_CTX* tls = nullptr;
};

Listener Listen() {
  Listener l;
  l.fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(l.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(l.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(l.fd, 512) != 0) {
    std::fprintf(stderr, "echo: cannot listen\n");
    std::exit(1);
  }
  socklen_t len = sizeof addr;
  ::getsockname(l.fd, reinterpret_cast<sockaddr*>(&addr), &len);
  l.port = ntohs(addr.sin_port);
  return l;
}

void AcceptLoop(Listener l) {
  for (;;) {
    int fd = ::accept(l.fd, nullptr, nullptr);
    if (fd < 0) continue;
    std::thread([fd, tls = l.tls] {
      SSL* ssl = nullptr;
      if (tls) {
        ssl = SSL_new(tls);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {  // e.g. the client refused our certificate
          SSL_free(ssl);
          ::close(fd);
          return;
        }
      }
      Serve(std::make_unique<Connection>(fd, ssl));
    }).detach();
  }
}

SSL_CTX* MakeTlsContext() {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, g_certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, g_keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    std::fprintf(stderr, "echo: cannot load the TLS certificate or key\n");
    std::exit(1);
  }
  return ctx;
}

void Mount(httplib::Server& server) {
  std::signal(SIGPIPE, SIG_IGN);
  Listener plain = Listen();
  Listener tls;
  if (!g_certFile.empty() && !g_keyFile.empty()) {
    tls = Listen();
    tls.tls = MakeTlsContext();
  }
  std::thread(AcceptLoop, plain).detach();
  if (tls.tls) std::thread(AcceptLoop, tls).detach();
  const std::string ports =
      "plain " + std::to_string(plain.port) + "\ntls " + std::to_string(tls.port) + "\n";
  server.Get("/echo/ports", [ports](const httplib::Request&, httplib::Response& res) {
    res.set_content(ports, "text/plain");
  });
}

RoleRegistration registration{Role{
    .name = "echo",
    .addOptions =
        [](CLI::App& app) {
          app.add_option("--echo-tls-cert", g_certFile, "PEM certificate chain of the TLS port");
          app.add_option("--echo-tls-key", g_keyFile, "PEM private key of the TLS port");
        },
    .mount = Mount,
}};

}  // namespace
}  // namespace cheyu::standin
