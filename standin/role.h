#pragma once
// A role of the stand-in server: its command-line options and the routes it serves.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace cheyu::standin {

struct Role {
  std::string name;
  // Adds the role's own options (prefixed with the role's name) to the command line.
  std::function<void(CLI::App&)> addOptions;
  // Mounts the role's routes; runs after the command line has been parsed.
  std::function<void(httplib::Server&)> mount;
};

// Every role this binary knows; each role's file adds itself here.
std::vector<Role>& Roles();

struct RoleRegistration {
  explicit RoleRegistration(Role role) { Roles().push_back(std::move(role)); }
};

}  // namespace cheyu::standin
