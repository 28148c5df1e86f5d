// The one place where a name crosses between the program's ANSI bytes and the
// system's UTF-16: exact both ways, never a character fitted to a look-alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Stands for the system's ANSI code page wherever a code page is asked for.
inline constexpr unsigned kAnsiCodePage = 0;

// wide's bytes in code_page, when each character has an exact form there;
// nothing otherwise.
std::optional<std::string> ToAnsiExact(std::wstring_view wide, unsigned code_page = kAnsiCodePage);

// wide's bytes in code_page, with '?' for each character that has no exact
// form there.
std::string ToAnsiShown(std::wstring_view wide, unsigned code_page = kAnsiCodePage);

// The characters ansi stands for in code_page, when its bytes are well formed
// there and those characters give back exactly the same bytes; nothing otherwise.
std::optional<std::wstring> ToWideExact(std::string_view ansi, unsigned code_page = kAnsiCodePage);

// Where the last name of path starts: just after its last '\' or '/' that is
// a character of its own, not the trail byte of a double-byte character; 0
// when it has none.
std::size_t NameStart(std::string_view path, unsigned code_page = kAnsiCodePage);

// True when name is one name inside a folder, in code_page's own characters:
// not empty, "." or "..", holding no '\', '/', ':' or NUL as a character, and
// its bytes well formed there (no lead byte without its trail byte).
bool IsBareName(std::string_view name, unsigned code_page = kAnsiCodePage);

// Bytes that name the folder at path exactly: its path, else its short (8.3)
// path; nothing when neither has an exact form in the ANSI code page.
std::optional<std::string> ExactFolderPath(const std::wstring& path);

}  // namespace platform
