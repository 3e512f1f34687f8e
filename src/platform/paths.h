#pragma once
// Where the program lives and keeps its files. Paths are native (UTF-8 on Linux).
#include <string>

namespace cheyu {

// The running executable's full path.
std::string ExecutablePath();
// The executable's folder, without a trailing separator.
std::string RunDirectory();
// RunDirectory + "/data"; where that folder cannot be written (an installed build),
// the user's data folder ($XDG_DATA_HOME/cheyu/data).
std::string DataDirectory();
// Creates every missing level of `path`; false when it does not exist afterwards.
bool MakeDirectories(const std::string& path);
// True when the process runs with administrator rights (root on Linux).
bool RunsAsRoot();
// The platform's executable suffix: ".exe" on Windows, empty elsewhere.
const char* ExecutableSuffix();

}  // namespace cheyu
