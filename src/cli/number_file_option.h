#pragma once
// The --encoding option of the commands that read number files.
#include <CLI/CLI.hpp>
#include <map>
#include <string>

#include "lists/number_file_reader.h"

namespace cheyu {

inline CLI::Option* AddNumberFileEncoding(CLI::App& command, NumberFileChoice& choice) {
  static const std::map<std::string, NumberFileChoice> kChoices{{"auto", NumberFileChoice::Auto},
                                                                {"gbk", NumberFileChoice::Gbk},
                                                                {"utf8", NumberFileChoice::Utf8}};
  return command
      .add_option("--encoding", choice,
                  "file encoding: auto (the byte-order mark, else UTF-8 when the file is valid "
                  "UTF-8 with non-ASCII bytes, else GBK), gbk or utf8")
      ->transform(CLI::CheckedTransformer(kChoices, CLI::ignore_case))
      ->default_str("auto");
}

}  // namespace cheyu
