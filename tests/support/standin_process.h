#pragma once
// Starts cheyu-standin for a test on a free loopback port and stops it at the end.
#include <string>
#include <vector>

namespace cheyu::test {

class StandinProcess {
 public:
  // `args` are the stand-in's options, for example {"--role", "echo"}.
  explicit StandinProcess(std::vector<std::string> args);
  ~StandinProcess();
  StandinProcess(const StandinProcess&) = delete;
  StandinProcess& operator=(const StandinProcess&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string base() const;

  void Stop();

 private:
  int pid_ = -1;
  int port_ = 0;
};

// The stand-in binary (CHEYU_STANDIN, set by CTest).
std::string StandinPath();

}  // namespace cheyu::test
