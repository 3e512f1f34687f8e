#pragma once
// Whole files as bytes, for tests that write a fixture or check what the program wrote.
#include <filesystem>
#include <string>
#include <string_view>

namespace cheyu::test {

// The file's bytes; empty when it does not exist or cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Replaces the file's content with `bytes`; throws when that fails.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// Lower-case hexadecimal digits of `bytes`, two a byte.
std::string Hex(std::string_view bytes);

}  // namespace cheyu::test
