#include "files/file_io.h"

#ifdef _WIN32
#include <process.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace cheyu {
namespace {

namespace fs = std::filesystem;

// Temporary files of a write are named ".~<target tag>.<process id>.<random>.tmp": short,
// so that a target name of the longest length still leaves room, and each names the target
// (by a hash of its name) and the writer, so that the leftovers of a writer that was killed
// can be found and removed at the next write of the same target.
constexpr std::string_view kTemporaryStart = ".~";
constexpr std::string_view kTemporaryEnd = ".tmp";
// A leftover whose writer cannot be told apart from a live one goes once it is this old.
constexpr auto kStaleAge = std::chrono::minutes(10);

std::string Hex(std::uint64_t value, int digits) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kHex[value & 15];
  return out;
}

// The part of the temporary names that stands for `path`'s file name (FNV-1a, 64 bits).
std::string TargetTag(const fs::path& path) {
  std::uint64_t hash = 1469598103934665603ull;
  for (char c : PathToUtf8(path.filename())) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return std::string(kTemporaryStart) + Hex(hash, 16) + ".";
}

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

// True when the process that wrote a temporary file has ended (as far as can be told).
bool WriterGone(long pid) {
#ifdef _WIN32
  (void)pid;
  return false;  // an open file cannot be removed there; the age decides
#else
  return pid != ProcessId() && pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

// Removes what earlier writes of `path` by this program left behind: writers that ended
// before they could rename their temporary file.
void RemoveStaleTemporaries(const fs::path& path) {
  const std::string tag = TargetTag(path);
  fs::path folder = path.parent_path();
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = PathToUtf8(it->path().filename());
    if (!name.starts_with(tag) || !name.ends_with(kTemporaryEnd)) continue;
    std::string_view rest = std::string_view(name).substr(tag.size());
    long pid = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (error != std::errc() || end == rest.data() || *end != '.') continue;
    std::error_code statError;
    if (!it->is_regular_file(statError) || statError) continue;
    auto written = fs::last_write_time(it->path(), statError);
    bool old = !statError && fs::file_time_type::clock::now() - written > kStaleAge;
    if (WriterGone(pid) || old) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// A name in the target's folder that no file has yet.
fs::path TemporaryBeside(const fs::path& path) {
  static thread_local std::mt19937 random{std::random_device{}()};
  const std::string start = TargetTag(path) + std::to_string(ProcessId()) + ".";
  fs::path folder = path.parent_path();
  for (;;) {
    fs::path candidate =
        folder / PathFromUtf8(start + Hex(random(), 8) + std::string(kTemporaryEnd));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec)) || ec) return candidate;
  }
}

}  // namespace

std::string PathToUtf8(const std::filesystem::path& path) {
  std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  std::error_code ec;
  if (auto size = std::filesystem::file_size(path, ec); !ec) bytes.reserve(size);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  RemoveStaleTemporaries(path);
  std::filesystem::path temporary = TemporaryBeside(path);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace cheyu
