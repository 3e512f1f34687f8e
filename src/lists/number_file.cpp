#include "lists/number_file.h"

#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "lists/gbk_text.h"
#include "net/encoding.h"

namespace cheyu {
namespace {

std::string PathUtf8(const std::filesystem::path& path) {
  std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A name in the target's folder that no file has yet.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  std::filesystem::path folder = path.parent_path();
  for (;;) {
    std::string name(".");
    name.append(PathUtf8(path.filename())).append(".tmp").append(std::to_string(counter++));
    name.append("-").append(std::to_string(random()));
    std::filesystem::path candidate = folder / PathFromUtf8(name);
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec) || ec) return candidate;
  }
}

}  // namespace

std::vector<Text> ParseNumberLines(std::string_view bytes) {
  if (auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  std::vector<Text> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string_view::npos;
       start = end + 2) {
    lines.emplace_back(TrimSpaces(bytes.substr(start, end - start)));
  }
  if (start < bytes.size()) lines.emplace_back(TrimSpaces(bytes.substr(start)));
  return lines;
}

std::optional<Bytes> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Bytes bytes;
  std::error_code ec;
  if (auto size = std::filesystem::file_size(path, ec); !ec) bytes.reserve(size);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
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

bool ImportNumberFile(const std::filesystem::path& path, QueryList& list) {
  std::optional<Bytes> bytes = ReadWholeFile(path);
  if (!bytes) return false;
  std::vector<Text> plates = ParseNumberLines(*bytes);
  list.Append(plates, "由外部导入"_gbk, RowNumbering::ZeroBased);
  return true;
}

Text BuildExportText(const QueryList& list, ExportSelection selection) {
  Text out;
  list.Visit([&](const QueryRowView& row) {
    bool take = false;
    switch (selection) {
      case ExportSelection::Failed:
        take = row.status != RowStatus::Available && row.status != RowStatus::Occupied;
        break;
      case ExportSelection::Available:
        take = row.status == RowStatus::Available;
        break;
      case ExportSelection::Ticked:
        take = row.checked;
        break;
    }
    if (take) out.append(row.plate).append("\r\n");
  });
  return out;
}

std::filesystem::path ExportPath(const std::filesystem::path& chosen) {
  std::string name = PathUtf8(chosen);
  if (name.find(".txt") == std::string::npos) name += ".txt";
  return PathFromUtf8(name);
}

void ExportNumbers(const QueryList& list, ExportSelection selection,
                   const std::filesystem::path& chosen, MessagePort& messages) {
  Text content = BuildExportText(list, selection);
  std::filesystem::path path = ExportPath(chosen);
  if (WriteFileAtomically(path, content)) {
    messages.ShowMessage("已导出到>"_gbk + Utf8ToGbk(PathUtf8(chosen)), "温馨提示："_gbk,
                         MessageIcon::Information);
  } else {
    messages.ShowMessage("导出失败，无法写入文件>"_gbk + Utf8ToGbk(PathUtf8(path)),
                         "温馨提示："_gbk, MessageIcon::Warning);
  }
}

}  // namespace cheyu
