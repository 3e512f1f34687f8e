#pragma once
// A program run to its end, as a test sees it: both outputs whole and the exit status.
#include <string>

namespace cheyu::test {

struct ProgramRun {
  int status = -1;  // the exit status; 128 + the signal when one ended it; -1 when it never ran
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `command` with /bin/sh -c (so quote paths as the shell wants them: 'a b'), with an empty
// standard input, and waits for its end.
ProgramRun RunShell(const std::string& command);

#ifdef CHEYU_CLI_PATH
// The built cheyu-cli with `arguments` (shell words). CHEYU_CLI_PATH is set by the test's
// CMakeLists.
inline ProgramRun RunCli(const std::string& arguments) {
  return RunShell(std::string(CHEYU_CLI_PATH) + " " + arguments);
}
#endif

}  // namespace cheyu::test
