// The one place where a name crosses between the program's bytes and the
// system's UTF-16: exact both ways, never a character fitted to a look-alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code page of the program's byte strings: the system's ANSI code page
// where it spells the Cyrillic letters А to я (Cyrillic, East Asian, UTF-8
// systems), else UTF-8, so that a Western system carries them exactly too.
unsigned ProgramCodePage();

// Stands for ProgramCodePage() wherever a code page is asked for.
inline constexpr unsigned kProgramCodePage = 0;

// wide's bytes in code_page, when each character has an exact form there;
// nothing otherwise.
std::optional<std::string> ToAnsiExact(std::wstring_view wide,
                                       unsigned code_page = kProgramCodePage);

// wide's bytes in code_page, with '?' for each character that has no exact
// form there.
std::string ToAnsiShown(std::wstring_view wide, unsigned code_page = kProgramCodePage);

// The system's words for a Win32 error code, in English as the program's own
// are where the system has them so, and its code: "Access is denied (error
// 5)", in the program's bytes, without the full stop and line break.
std::string SystemWords(unsigned long error);

// The name a wide path ends in, after its last separator.
std::wstring_view LastName(std::wstring_view path);

// True when name holds a character Windows lets no name hold, though a file
// system or Wine may show one so (" * : < > ? | or a control character): the
// system's calls take such a name as a pattern or refuse it, so the file it
// names can be neither renamed nor looked at by it.
bool HoldsForbiddenCharacter(std::wstring_view name);

// Why a file whose name HoldsForbiddenCharacter is left.
inline constexpr char kUnusableName[] = "a name Windows cannot use";

// The characters ansi stands for in code_page, when its bytes are well formed
// there and those characters give back exactly the same bytes; nothing otherwise.
std::optional<std::wstring> ToWideExact(std::string_view ansi,
                                        unsigned code_page = kProgramCodePage);

// Where the last name of path starts: just after its last '\' or '/' that is
// a character of its own, not the trail byte of a double-byte character; 0
// when it has none.
std::size_t NameStart(std::string_view path, unsigned code_page = kProgramCodePage);

// True when name is one name inside a folder, in code_page's own characters:
// not empty, "." or "..", holding no '\', '/', ':' or NUL as a character, and
// its bytes well formed there (no lead byte without its trail byte).
bool IsBareName(std::string_view name, unsigned code_page = kProgramCodePage);

// The characters bytes stand for in the program's code page, as a window shows
// them: exact where they are well formed, the system's reading otherwise.
std::wstring ToWideShown(std::string_view bytes);

// path, the program's bytes, as the wide calls take it: exactly converted,
// and a full path (C:\..., \\server\share\...) marked to be taken as it
// stands (\\?\), so that no trailing dot or space of a name is trimmed and
// no length limit applies; nothing when it has no exact form.
std::optional<std::wstring> ToWidePath(std::string_view path);

// Bytes that name the folder at path, a full wide path, exactly: its path,
// else its short (8.3) path; nothing when neither has an exact form in the
// program's code page.
std::optional<std::string> ExactFolderPath(const std::wstring& path);

}  // namespace platform
