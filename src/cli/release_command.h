#pragma once
// "cheyu-cli release keygen | sign | verify": the publisher's side of the self-update. keygen
// makes the signing key, sign writes the signed manifest for a built package, verify checks a
// manifest (and its package) by the rules the program applies before it installs anything.
#include <CLI/CLI.hpp>
#include <functional>

namespace cheyu {

// Adds the subcommand to `app`; the returned routine runs it once the command line is parsed
// and gives the exit code.
std::function<int()> AddReleaseCommand(CLI::App& app, CLI::App** subcommand);

}  // namespace cheyu
