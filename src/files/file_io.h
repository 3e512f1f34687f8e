#pragma once
// Whole-file reads and atomic whole-file writes, and file names as UTF-8 text.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cheyu {

// The UTF-8 form of a path, and a path from UTF-8 (Windows paths hold wchar_t, so a plain
// std::string conversion would go through the system code page).
std::string PathToUtf8(const std::filesystem::path& path);
std::filesystem::path PathFromUtf8(std::string_view utf8);

// The whole content of a file; nothing when it cannot be read (a folder among them).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Creates a new, empty file beside `path` under a temporary name of this program, exclusively
// and never through a link, so that nothing another user has prepared there gets written;
// `created` receives its path. Leftovers that earlier writers in that folder left behind (their
// writer has ended, or nobody has written them for 10 minutes) are removed first, whatever file
// they were for. Null when no file could be created.
std::FILE* CreateTemporaryBeside(const std::filesystem::path& path, std::filesystem::path& created);

// Writes `bytes` to a temporary file in the same folder, flushes it and renames it over `path`,
// so the file holds either its old or its new content. False (and no file left behind) when any
// step fails. Leftovers of earlier writes in the folder go first, as CreateTemporaryBeside says.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace cheyu
