#include "harvest/overdue_file.h"

#include <system_error>

#include "files/file_io.h"
#include "text/encoding.h"

namespace cheyu {
namespace {

std::filesystem::path FromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

bool IsPlainFileNamePart(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  // Checked on the UTF-8 form: there, every byte below 0x80 is a character of its own, while a
  // GBK trail byte may look like "\" or "|".
  for (unsigned char c : GbkToUtf8(part)) {
    if (c < 0x20 || c == 0x7F) return false;
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        return false;
      default:
        break;
    }
  }
  return true;
}

std::optional<std::filesystem::path> OverdueFilePath(const std::string& dataDirectory,
                                                     const Text& date, const Text& glbm,
                                                     const Text& hpzl) {
  if (!IsPlainFileNamePart(glbm) || !IsPlainFileNamePart(hpzl)) return std::nullopt;
  Text name = date + glbm + hpzl + ".txt";
  if (!IsPlainFileNamePart(name)) return std::nullopt;
  return FromUtf8(dataDirectory) / FromUtf8(GbkToUtf8(name));
}

std::vector<Text> ParseOverdueFile(std::string_view content) {
  std::vector<Text> entries;
  std::size_t start = 0;
  for (std::size_t at; (at = content.find("\r\n", start)) != std::string_view::npos;
       start = at + 2) {
    entries.emplace_back(content.substr(start, at - start));
  }
  if (start < content.size()) entries.emplace_back(content.substr(start));
  return entries;
}

Text BuildOverdueFile(const std::vector<Text>& entries) {
  std::size_t size = 0;
  for (const Text& e : entries) size += e.size() + 2;
  Text content;
  content.reserve(size);
  for (const Text& e : entries) {
    content += e;
    content += "\r\n";
  }
  return content;
}

std::optional<std::vector<Text>> ReadOverdueFile(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::optional<Bytes> content = ReadWholeFile(path);
  if (!content) return std::nullopt;
  return ParseOverdueFile(*content);
}

bool WriteOverdueFile(const std::filesystem::path& path, const OverdueSet& set) {
  Text content;
  set.Read([&](const std::vector<Text>& entries) { content = BuildOverdueFile(entries); });
  return WriteFileAtomically(path, content);
}

}  // namespace cheyu
