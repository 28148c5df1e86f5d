// Names as a line of text, exactly: bytes that are no text shown as \xNN, so
// that every name reads back byte for byte and keeps to one line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace convert_tool {

// text with every byte that is not part of printable UTF-8 (invalid UTF-8,
// control characters, tab and line ends among them) written as \xNN with two
// upper-case hex digits, and '\' as "\\" unless keep_backslash is set (for
// the screen, where it separates folders on Windows).
std::string Escaped(std::string_view text, bool keep_backslash = false);

// The bytes Escaped(bytes) was made from; nothing when escaped holds a '\'
// that starts neither "\\" nor \xNN.
std::optional<std::string> Unescaped(std::string_view escaped);

}  // namespace convert_tool
