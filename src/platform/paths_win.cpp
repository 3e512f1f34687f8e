#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace cheyu {

std::string ExecutablePath() {
  wchar_t buffer[32768];
  DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
  auto u8 = std::filesystem::path(std::wstring(buffer, n)).u8string();
  return std::string(u8.begin(), u8.end());
}

std::string RunDirectory() {
  auto p = std::filesystem::u8path(ExecutablePath()).parent_path().u8string();
  return std::string(p.begin(), p.end());
}

std::string DataDirectory() { return RunDirectory() + "/data"; }

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::u8path(path);
  std::filesystem::create_directories(p, ec);
  return std::filesystem::is_directory(p, ec);
}

bool RunsAsRoot() { return false; }

const char* ExecutableSuffix() { return ".exe"; }

}  // namespace cheyu
