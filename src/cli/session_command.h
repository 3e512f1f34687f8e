#pragma once
// "cheyu-cli session export": the rows of the query list kept in the session store, printed or
// written as a number file, so that results can be taken out without the window.
#include <CLI/CLI.hpp>
#include <functional>

namespace cheyu {

// Adds the subcommand to `app`; the returned routine runs it once the command line is parsed
// and gives the exit code.
std::function<int()> AddSessionCommand(CLI::App& app, CLI::App** subcommand);

}  // namespace cheyu
