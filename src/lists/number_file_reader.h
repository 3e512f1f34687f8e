#pragma once
// The one reader of number files, whatever editor saved them: the window's import and the
// command-line tools all read a file's plates here.
//
// A file that starts with a byte-order mark (UTF-8, UTF-16 LE or BE) is read in that encoding;
// one without a mark that is valid UTF-8 and holds non-ASCII bytes is UTF-8 (what current
// editors save by default); every other file is GBK. Lines end at LF, with or without a CR
// before it. The text ends at the first NUL; what follows is left unread and said.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace cheyu {

enum class NumberFileEncoding : std::uint8_t { Gbk, Utf8, Utf16Le, Utf16Be };

// How the file is to be read: as its mark and bytes say, or as the user said.
enum class NumberFileChoice : std::uint8_t { Auto, Gbk, Utf8 };

// Where the text of a file lies in its bytes.
struct NumberFileLayout {
  NumberFileEncoding encoding = NumberFileEncoding::Gbk;
  std::size_t markSize = 0;  // the byte-order mark's bytes at the start
  std::size_t textEnd = 0;   // the first NUL (a NUL unit in UTF-16), or the end of the file
  // With a NUL: the 1-based line that holds it, and the bytes from it to the end of the file.
  std::optional<std::size_t> nulLine;
  std::size_t unreadBytes = 0;
};

NumberFileLayout NumberFileLayoutOf(std::string_view bytes,
                                    NumberFileChoice choice = NumberFileChoice::Auto);

// The lines of the text, as the file holds them (in its own encoding), without their line ends.
// A piece after the last line end counts only when it is not empty.
std::vector<std::string_view> NumberFileLines(std::string_view bytes,
                                              const NumberFileLayout& layout);

// True when every byte of `line` is a whole character of `encoding` (UTF-16: an even number of
// bytes and no lone surrogate).
bool IsWholeText(std::string_view line, NumberFileEncoding encoding);

// `line` without leading and trailing ASCII and full-width spaces, in its own encoding
// (a line that IsWholeText).
std::string_view TrimNumberLine(std::string_view line, NumberFileEncoding encoding);

// The line end a rewritten file of `encoding` gets: CR LF in that encoding.
std::string_view NumberFileLineEnd(NumberFileEncoding encoding);

// What reading a number file gave, besides its plates.
struct NumberFileReading {
  std::vector<Text> plates;  // GBK, trimmed; one per line, empty ones included
  NumberFileLayout layout;
  // Lines that hold bytes that could not be read, or characters GBK lacks: they show "?".
  std::size_t changedLines = 0;
  // Lines after a UTF-8 mark that are not UTF-8 but GBK, read as GBK.
  std::size_t gbkLinesAfterMark = 0;
};

// The plates of a number file's bytes.
NumberFileReading ReadNumberText(std::string_view bytes,
                                 NumberFileChoice choice = NumberFileChoice::Auto);

}  // namespace cheyu
