// cheyu-standin: stand-ins for every outside service, on 127.0.0.1 only.
// Prints "PORT <n>" on its first output line once it listens, so a test can connect.
#include <httplib.h>

#include <pthread.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <set>
#include <thread>

#include "role.h"

namespace cheyu::standin {

std::vector<Role>& Roles() {
  static std::vector<Role> roles;
  return roles;
}

}  // namespace cheyu::standin

int main(int argc, char** argv) {
  using cheyu::standin::Roles;
  // SIGTERM/SIGINT are taken by sigwait below; block them before any thread starts.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  CLI::App app{"Stand-in services for cheyu (loopback only)"};
  int port = 0;
  std::vector<std::string> roles;
  app.add_option("--port", port, "Port to listen on (0: a free one)");
  std::string names;
  for (auto& r : Roles()) names += " " + r.name;
  app.add_option("--role", roles, "Roles to serve:" + names)->required();
  for (auto& r : Roles()) {
    if (r.addOptions) r.addOptions(app);
  }
  CLI11_PARSE(app, argc, argv);

  httplib::Server server;
  std::set<std::string> wanted(roles.begin(), roles.end());
  for (auto& r : Roles()) {
    if (wanted.erase(r.name) && r.mount) r.mount(server);
  }
  if (!wanted.empty()) {
    std::fprintf(stderr, "unknown role: %s\n", wanted.begin()->c_str());
    return 2;
  }
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    port = -1;
  }
  if (port < 0) {
    std::fprintf(stderr, "cannot listen\n");
    return 1;
  }
  std::printf("PORT %d\n", port);
  std::fflush(stdout);
  std::atomic<bool> listenerDone = false;
  std::thread listener([&] {
    server.listen_after_bind();
    listenerDone = true;
  });
  int sig = 0;
  sigwait(&stopSignals, &sig);
  // A stop that comes before the listener runs would be lost: wait until it runs.
  while (!server.is_running() && !listenerDone) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server.stop();
  listener.join();
  return 0;
}
