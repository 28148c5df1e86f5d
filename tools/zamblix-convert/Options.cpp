// ParseOptions: GNU-style long options, -r alone or among other short ones,
// "--" before a PATH that starts with '-'.
#include "Options.h"

#include <string_view>

#include "EscapedText.h"
#include "Terminal.h"

namespace convert_tool {

namespace {

// An argument as a message quotes it: escaped as names are, so that none of
// its bytes reaches the terminal as a command.
std::string Quoted(std::string_view argument) {
  // Escaped runs in its default mode, where a backslash belongs to the name, so a\b is quoted as
  // 'a\\b'.
  return "'" + Escaped(platform::NameText(argument)) + "'";
}

// The value of an option that takes one: from "--log=FILE" or the next argument.
bool TakeValue(const std::vector<std::optional<std::string>>& arguments, std::size_t& index,
               std::string_view given, std::optional<std::string>& value, std::string& error,
               std::string_view what = "a FILE") {
  // Cut at the first '=' alone: "--log=a=b" gives the name --log and the value a=b. With no '=',
  // find returns npos and name is the whole of given, so the size test below fails and the next
  // argument is tried.
  const std::string_view name = given.substr(0, given.find('='));
  if (given.size() > name.size()) {
    value = std::string(given.substr(name.size() + 1));
  } else if (index + 1 < arguments.size() && arguments[index + 1]) {
    // Advances the caller's loop index too, or the value would be read again as a PATH. The value
    // is taken even when it starts with '-': "--log --apply" logs to a file called --apply.
    value = *arguments[++index];
  } else {
    error = "option " + Quoted(name) + " needs " + std::string(what);
    return false;
  }
  // Reached by "--log=" and by an empty next argument.
  if (value->empty()) {
    error = "option " + Quoted(name) + " needs " + std::string(what);
    return false;
  }
  return true;
}

}  // namespace

// One pass from left to right fills the options, then the combinations are checked. The pass stops
// at its first error with options half filled, so error has to be looked at before options. An
// option given twice keeps its last value.
ParsedOptions ParseOptions(const std::vector<std::optional<std::string>>& arguments) {
  ParsedOptions parsed;
  Options& options = parsed.options;
  bool options_end = false;
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    if (!arguments[index]) {
      parsed.error = "argument " + std::to_string(index + 1) +
                     " has characters this system's code page cannot hold";
      return parsed;
    }
    const std::string& argument = *arguments[index];
    // A lone "-" and an empty argument are paths as well. After "--" everything is, a second "--"
    // included.
    if (options_end || argument == "-" || !argument.starts_with('-')) {
      options.paths.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_end = true;
    } else if (argument == "--apply") {
      options.apply = true;
    } else if (argument == "--recursive") {
      options.recursive = true;
    } else if (argument == "--cross-mounts") {
      options.cross_mounts = true;
    } else if (argument == "--help") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--explain") {
      options.explain = true;
    } else if (argument == "--log" || argument.starts_with("--log=")) {
      // The '=' in the prefix test keeps "--logs" from passing as --log; it falls through to the
      // unknown options.
      if (!TakeValue(arguments, index, argument, options.log, parsed.error)) return parsed;
    } else if (argument == "--from" || argument.starts_with("--from=")) {
      if (!TakeValue(arguments, index, argument, options.from, parsed.error, "an ENCODING")) {
        return parsed;
      }
    } else if (argument == "--encoding" || argument.starts_with("--encoding=")) {
      std::optional<std::string> encoding;
      if (!TakeValue(arguments, index, argument, encoding, parsed.error, "an ENCODING")) {
        return parsed;
      }
      if (*encoding != "console" && *encoding != "utf-8") {
        parsed.error = "--encoding is console or utf-8";
        return parsed;
      }
      options.console_encoding = *encoding == "console";
    } else if (argument == "--undo" || argument.starts_with("--undo=")) {
      if (!TakeValue(arguments, index, argument, options.undo, parsed.error)) return parsed;
    } else if (argument.starts_with("--")) {
      parsed.error = "unknown option " + Quoted(argument.substr(0, argument.find('=')));
      return parsed;
    } else {
      // Letters are taken one by one: "-rr" is the same as "-r", while "-rx" fails at the x.
      for (const char letter : std::string_view(argument).substr(1)) {
        if (letter == 'r') {
          options.recursive = true;
        } else {
          parsed.error = "unknown option " + Quoted(std::string("-") + letter);
          return parsed;
        }
      }
    }
  }
  // Skips the checks of combinations, so --help needs no PATH; an error met during the pass has
  // already returned.
  if (options.help || options.version) return parsed;
  if (options.explain) {
    if (options.paths.empty()) {
      parsed.error = "--explain needs a NAME";
    } else if (options.apply || options.undo || options.log || options.recursive ||
               options.from) {
      parsed.error = "--explain only explains: it takes NAMEs alone";
    }
    return parsed;
  }
  if (options.undo) {
    if (!options.paths.empty()) {
      parsed.error = "--undo takes no PATH: the log names every file";
    } else if (options.recursive || options.cross_mounts || options.from) {
      // Compared under --apply only, since without it the last check refuses --log anyway.
      parsed.error =
          "--undo renames what the log names: -r, --cross-mounts and --from do not apply";
    } else if (options.log && options.apply && *options.log == *options.undo) {
      parsed.error = "--log and --undo name the same file";
    }
  } else if (options.paths.empty()) {
    parsed.error = "no PATH given";
  }
  // An error found above is kept, not replaced by this one.
  if (parsed.error.empty() && options.log && !options.apply) {
    parsed.error = "--log records renames done, so it needs --apply";
  }
  return parsed;
}

}  // namespace convert_tool
