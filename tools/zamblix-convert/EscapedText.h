// Names as a line of text, exactly: bytes that are no text shown as \xNN, so
// that every name reads back byte for byte and keeps to one line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace convert_tool {

// What a backslash is in a path: a character of a name, as on Linux, written
// "\\"; or the separator of folders, as on Windows, where no name holds one:
// written as it is, and doubled only where what follows would read as an
// escape (C:\\xA1 for the folder xA1, \\\server for a share).
enum class Backslash { kInName, kSeparator };

// text with every byte that is not part of printable UTF-8 (invalid UTF-8,
// control characters, tab and line ends among them) written as \xNN with two
// upper-case hex digits, and '\' as backslash says.
std::string Escaped(std::string_view text, Backslash backslash = Backslash::kInName);

// The bytes Escaped(bytes, backslash) was made from; nothing when escaped
// holds a '\' that starts neither "\\" nor \xNN, but for a separator, which
// is itself.
std::optional<std::string> Unescaped(std::string_view escaped,
                                     Backslash backslash = Backslash::kInName);

}  // namespace convert_tool
