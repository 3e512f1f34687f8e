#pragma once
// "cheyu-cli query FILE": every plate of a number file asked at the query service with the same
// run as the window's (at most two at a time), each printed with its result.
#include <CLI/CLI.hpp>
#include <functional>

namespace cheyu {

// Adds the subcommand to `app`; the returned routine runs it once the command line is parsed
// and gives the exit code.
std::function<int()> AddQueryCommand(CLI::App& app, CLI::App** subcommand);

}  // namespace cheyu
