#include "update/package.h"

#include <sodium.h>
#include <zip.h>

#include <fstream>
#include <memory>
#include <system_error>

#include "text/encoding.h"
#include "update/native_path.h"

namespace cheyu {
namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

Zip OpenZip(const std::string& path) {
  int error = 0;
  return Zip(zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
}

bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80             ? 0
               : (c & 0xE0) == 0xC0 ? 1
               : (c & 0xF0) == 0xE0 ? 2
               : (c & 0xF8) == 0xF0 ? 3
                                    : 4;
    if (n == 4 || (n > 0 && i + n >= s.size())) return false;
    for (size_t k = 1; k <= n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n + 1;
  }
  return true;
}

// The suffix of the file an entry is unpacked into before it is renamed into place.
constexpr std::string_view kPartSuffix = ".part~";

// True when `name` ends in kPartSuffix, in any case (folders on Windows ignore case): such an
// entry would be deleted when the entry of the name without the suffix is unpacked.
bool IsPartName(std::string_view name) {
  if (name.size() < kPartSuffix.size()) return false;
  std::string_view tail = name.substr(name.size() - kPartSuffix.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
    if (c != kPartSuffix[i]) return false;
  }
  return true;
}

// The entry's name when it is safe to unpack, empty otherwise.
std::string SafeName(std::string_view raw) {
  if (raw.empty() || raw.find('\0') != std::string_view::npos) return {};
  std::string name = IsUtf8(raw) ? std::string(raw) : GbkToUtf8(raw);
  if (name.empty() || name[0] == '/' || name.find_first_of("\\:") != std::string::npos) return {};
  if (IsPartName(name)) return {};
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) return {};
    start = end + 1;
  }
  return name;
}

// True when every existing folder on the way from `root` to `relative` (with `withLast`,
// `relative` too) is a plain folder, no link or junction: writing there stays inside `root`.
bool CrossesNoLink(const std::filesystem::path& root, const std::filesystem::path& relative,
                   bool withLast) {
  namespace fs = std::filesystem;
  fs::path way = withLast ? relative : relative.parent_path();
  fs::path at = root;
  for (const fs::path& part : way) {
    at /= part;
    std::error_code ec;
    fs::file_status st = fs::symlink_status(at, ec);
    if (!fs::exists(st)) return true;  // nothing below it exists yet
    if (st.type() != fs::file_type::directory) return false;
  }
  return true;
}

}  // namespace

std::string FileSha256(const std::string& path) {
  if (sodium_init() < 0) return {};
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return {};
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::string buffer(1 << 16, '\0');
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::streamsize n = in.gcount();
    if (n > 0) {
      crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                                static_cast<unsigned long long>(n));
    }
  }
  if (in.bad()) return {};
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

PackageListing ListPackage(const std::string& zipPath, const ZipLimits& limits) {
  PackageListing out;
  Zip zip = OpenZip(zipPath);
  if (!zip) {
    out.why = "not a readable zip archive";
    return out;
  }
  zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
    out.why = "too many entries";
    return out;
  }
  std::uint64_t total = 0;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    const char* raw = zip_get_name(zip.get(), i, ZIP_FL_ENC_RAW);
    zip_stat_t st;
    zip_stat_init(&st);
    if (!raw || zip_stat_index(zip.get(), i, ZIP_FL_ENC_RAW, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE)) {
      out.why = "unreadable entry";
      return out;
    }
    ZipEntry e;
    e.index = i;
    std::string_view rawName(raw);
    e.directory = !rawName.empty() && rawName.back() == '/';
    e.name = SafeName(e.directory ? rawName.substr(0, rawName.size() - 1) : rawName);
    if (e.name.empty()) {
      out.why = "entry name outside the target folder: " + std::string(rawName);
      return out;
    }
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip.get(), i, 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX) {
      unsigned mode = attributes >> 16;
      unsigned type = mode & 0170000;  // S_IFMT: 0100000 file, 0040000 folder
      if (type != 0 && type != 0100000 && type != 0040000) {
        out.why = "entry is a link or special file: " + e.name;
        return out;
      }
      e.executable = (mode & 0111) != 0;
    }
    e.size = st.size;
    total += st.size;
    if (total > limits.maxTotalBytes) {
      out.why = "unpacked size above the cap";
      return out;
    }
    out.entries.push_back(std::move(e));
  }
  out.ok = true;
  return out;
}

bool CheckPackage(const std::string& zipPath, const std::string& sha256,
                  const std::string& requiredEntry, const ZipLimits& limits) {
  if (sha256.empty() || FileSha256(zipPath) != sha256) return false;
  PackageListing listing = ListPackage(zipPath, limits);
  if (!listing.ok) return false;
  for (const ZipEntry& e : listing.entries) {
    if (!e.directory && e.name == requiredEntry) return true;
  }
  return false;
}

bool UnpackPackage(const std::string& zipPath, const std::string& directory,
                   const ZipLimits& limits, std::vector<std::string>* written) {
  PackageListing listing = ListPackage(zipPath, limits);
  Zip zip = OpenZip(zipPath);
  if (!listing.ok || !zip) return false;
  namespace fs = std::filesystem;
  const fs::path root = NativePath(directory);
  std::uint64_t bytesWritten = 0;
  bool allWritten = true;
  std::string buffer(1 << 16, '\0');
  for (const ZipEntry& e : listing.entries) {
    std::error_code ec;
    fs::path relative = NativePath(e.name);
    fs::path target = root / relative;
    if (!CrossesNoLink(root, relative, e.directory)) {
      allWritten = false;
      continue;
    }
    if (e.directory) {
      fs::create_directories(target, ec);
      allWritten = allWritten && !ec;
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    fs::path part = target;
    part += std::string(kPartSuffix);
    fs::remove(part, ec);  // a link of that name goes; what it points to is never written
    zip_file_t* file = zip_fopen_index(zip.get(), e.index, 0);
    bool ok = file != nullptr;
    if (ok) {
      std::ofstream out(part, std::ios::binary | std::ios::trunc);
      ok = static_cast<bool>(out);
      zip_int64_t n = 0;
      while (ok && (n = zip_fread(file, buffer.data(), buffer.size())) > 0) {
        bytesWritten += static_cast<std::uint64_t>(n);
        ok = bytesWritten <= limits.maxTotalBytes &&
             static_cast<bool>(out.write(buffer.data(), static_cast<std::streamsize>(n)));
      }
      ok = ok && n == 0;
      out.close();
      ok = ok && static_cast<bool>(out);
      // Closing checks the CRC of what was read.
      ok = zip_fclose(file) == 0 && ok;
    }
    if (ok) {
      fs::permissions(part, e.executable ? fs::perms(0755) : fs::perms(0644), ec);
      fs::rename(part, target, ec);
      ok = !ec;
    }
    if (!ok) {
      fs::remove(part, ec);
      allWritten = false;
    } else if (written) {
      written->push_back(e.name);
    }
  }
  return allWritten;
}

}  // namespace cheyu
