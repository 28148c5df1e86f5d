// The command line of zamblix-convert.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace convert_tool {

struct Options {
  bool apply = false;
  bool recursive = false;
  bool cross_mounts = false;
  bool help = false;
  bool version = false;
  bool explain = false;  // say how each PATH's last name is judged, and rename nothing
  std::optional<std::string> log;   // --log FILE
  std::optional<std::string> undo;  // --undo FILE
  std::optional<std::string> from;  // --from ENCODING: how every name reached the disk
  bool console_encoding = false;    // --encoding console: output to a pipe or file as cmd's
  std::vector<std::string> paths;
};

// The options arguments ask for, or a one-line message saying what is wrong
// with them (error set).
struct ParsedOptions {
  Options options;
  std::string error;
};

// arguments: those after the program's name, each nothing where it had no
// exact form in the program's bytes.
ParsedOptions ParseOptions(const std::vector<std::optional<std::string>>& arguments);

}  // namespace convert_tool
