#include "files/file_io.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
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
// can be told from the files of a live one and removed at the next write in that folder.
constexpr std::string_view kTemporaryStart = ".~";
constexpr std::string_view kTemporaryEnd = ".tmp";
// A leftover whose writer cannot be told apart from a live one goes once it is this old.
constexpr auto kStaleAge = std::chrono::minutes(10);
constexpr std::size_t kTagDigits = 16, kRandomDigits = 8;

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
  return std::string(kTemporaryStart) + Hex(hash, kTagDigits) + ".";
}

long ProcessId() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

// True when one of this process's own threads may be writing the file right now (POSIX: the
// file of an open handle can be removed there, so age is no proof that it was left behind).
bool WriterIsThisProcess(long pid) {
#ifdef _WIN32
  (void)pid;
  return false;  // an open file cannot be removed there
#else
  return pid == ProcessId();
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

// Takes `digits` lower-case hexadecimal digits from the front of `rest`.
bool TakeHex(std::string_view& rest, std::size_t digits) {
  if (rest.size() < digits) return false;
  for (char c : rest.substr(0, digits)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  rest.remove_prefix(digits);
  return true;
}

// The writer's process id when `name` is exactly a temporary name of this program.
std::optional<long> TemporaryWriter(std::string_view name) {
  if (!name.starts_with(kTemporaryStart) || !name.ends_with(kTemporaryEnd)) return std::nullopt;
  std::string_view rest = name.substr(kTemporaryStart.size());
  rest.remove_suffix(kTemporaryEnd.size());
  if (!TakeHex(rest, kTagDigits) || !rest.starts_with('.')) return std::nullopt;
  rest.remove_prefix(1);
  long pid = 0;
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() ||
      *end != '.') {
    return std::nullopt;
  }
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
  if (!TakeHex(rest, kRandomDigits) || !rest.empty()) return std::nullopt;
  return pid;
}

// Removes what earlier writes in `path`'s folder by this program left behind, whatever file
// they wrote: temporary files whose writer ended before it could rename them, or that nobody
// has written for kStaleAge (never one of this process's own). Only plain files named exactly
// as this program names them go.
void RemoveStaleTemporaries(const fs::path& path) {
  fs::path folder = path.parent_path();
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::optional<long> pid = TemporaryWriter(PathToUtf8(it->path().filename()));
    if (!pid || WriterIsThisProcess(*pid)) continue;
    std::error_code statError;
    if (!it->is_regular_file(statError) || statError) continue;
    auto written = fs::last_write_time(it->path(), statError);
    bool old = !statError && fs::file_time_type::clock::now() - written > kStaleAge;
    if (WriterGone(*pid) || old) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

// Creates `path` as a new file: it fails when any file or link of that name exists, so
// nothing prepared there (a link planted by someone else) is ever written through.
std::FILE* CreateNewFile(const fs::path& path) {
#ifdef _WIN32
  int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
#else
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
#endif
  return file;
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
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes;
  if (auto size = std::filesystem::file_size(path, ec); !ec) bytes.reserve(size);
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return std::nullopt;  // a read error (what is no plain file) is thrown by the stream buffer
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::FILE* CreateTemporaryBeside(const std::filesystem::path& path,
                                 std::filesystem::path& created) {
  static thread_local std::mt19937 random{std::random_device{}()};
  RemoveStaleTemporaries(path);
  const std::string start = TargetTag(path) + std::to_string(ProcessId()) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        path.parent_path() / PathFromUtf8(start + Hex(random(), 8) + std::string(kTemporaryEnd));
    if (std::FILE* file = CreateNewFile(candidate)) {
      created = candidate;
      return file;
    }
    if (errno != EEXIST) break;
  }
  return nullptr;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::path temporary;
  std::FILE* out = CreateTemporaryBeside(path, temporary);
  if (!out) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  written = std::fclose(out) == 0 && written;
  std::error_code ec;
  if (written) std::filesystem::rename(temporary, path, ec);
  if (!written || ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace cheyu
