// The 8-bit code pages names are read through, and the UTF-8 they are
// written in: exact both ways, from tables checked against glibc's iconv.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace conversion {

enum class CodePage {
  kWindows1251,  // Windows Cyrillic: the layout the byte rule converts to
  kDos866,       // Russian DOS
  kDos437,       // the original PC's, which archivers and FAT short names assume
  kDos850,       // Western DOS, which mtools assumes
  kKoi8R,
  kKoi8U,
  kIso8859_5,
  kMacCyrillic,
  kWindows1252,  // Windows Western, Latin-1's letters and more
};

// How many code pages there are, for tables with one entry each.
inline constexpr std::size_t kCodePageCount = static_cast<std::size_t>(CodePage::kWindows1252) + 1;

// The character byte stands for in code_page; ASCII stands for itself. A byte
// the code page leaves undefined stands for the C1 control of its value, as
// Windows reads it.
char16_t CharacterOf(CodePage code_page, unsigned char byte);

// The 256 characters the bytes 0x00-0xFF stand for in code_page, in byte order.
const char16_t* CharactersOf(CodePage code_page);

// The byte that stands for character in code_page; nothing when none does.
std::optional<unsigned char> ByteOf(CodePage code_page, char32_t character);

// The bytes text was read from through code_page; nothing when a character
// has no byte there.
std::optional<std::string> BytesOf(std::u16string_view text, CodePage code_page);

// The characters bytes stand for in code_page.
std::u16string ReadThrough(std::string_view bytes, CodePage code_page);

// Writes the characters bytes stand for in code_page to text, one a byte.
void ReadInto(std::string_view bytes, CodePage code_page, char16_t* text);

// True when text is well-formed UTF-8: no stray, overlong or surrogate forms.
bool IsValidUtf8(std::string_view text);

// The characters of utf8, which must be valid UTF-8; nothing when one lies
// beyond the Basic Multilingual Plane, where no code page reaches.
std::optional<std::u16string> DecodeUtf8(std::string_view utf8);

// text in UTF-8.
std::string EncodeUtf8(std::u16string_view text);

// Replaces shown with the Windows-1251 reading of a legacy name; the one byte
// that code page leaves undefined (0x98) reads as U+FFFD, as no name should
// show or carry a C1 control.
void ReadLegacyName(std::string_view legacy_name, std::u16string& shown);

// Replaces shown with what a Linux name on disk is shown and sorted as: valid
// UTF-8 as itself, anything else as its Windows-1251 reading. Reuses shown's
// memory, so that reading many names allocates nothing per name.
void ShowName(std::string_view disk_name, std::u16string& shown);

}  // namespace conversion
