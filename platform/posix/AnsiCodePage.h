// The 8-bit code pages of Linux names: Windows-1251, the code page in which this
// program's output is defined and the reading of legacy names (names that are
// not valid UTF-8, written by DOS- and Windows-era tools), and the two DOS code
// pages through which Linux tools read DOS names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// True when text is well-formed UTF-8: no stray, overlong or surrogate forms.
bool IsValidUtf8(std::string_view text);

// Replaces shown with the text a name on disk is shown and sorted as: valid
// UTF-8 as itself, anything else as its Windows-1251 reading.
void ShowName(std::string_view disk_name, std::u16string& shown);

class AnsiCodePage {
 public:
  // Windows-1251, the Windows layout of Cyrillic.
  static const AnsiCodePage& Windows1251();
  // CP866, the Russian DOS code page, which Linux tools read DOS names through
  // when told they are Russian.
  static const AnsiCodePage& Dos866();
  // CP437, the DOS code page that archivers and FAT short names assume.
  static const AnsiCodePage& Dos437();

  // The UTF-8 form of the reading of ansi; nothing when a byte has no reading.
  std::optional<std::string> ToUtf8(std::string_view ansi) const;

  // Replaces utf16 with the reading of ansi; a byte without one reads as U+FFFD.
  void ReadInto(std::string_view ansi, std::u16string& utf16) const;

  // The byte that reads as character; nothing when none does. ASCII stands for
  // itself. Windows-1251's one undefined byte, 0x98, is the byte of U+0098,
  // as Windows itself reads it.
  std::optional<unsigned char> ByteOf(char32_t character) const;

 private:
  explicit AnsiCodePage(const char* icu_name);

  static constexpr char16_t kNoReading = 0xFFFF;
  static constexpr std::size_t kLongestUtf8Form = 3;  // of a character in the BMP
  static constexpr std::size_t kUpperHalf = 128;      // the bytes 0x80-0xFF
  struct Utf8Form {
    char bytes[kLongestUtf8Form];
    std::uint8_t size;  // 0 where the byte has no reading
  };
  struct ByteOfCharacter {
    char16_t character;
    unsigned char byte;
  };
  std::array<char16_t, 256> to_unicode_;  // kNoReading where a byte has none
  std::array<Utf8Form, 256> to_utf8_;
  std::array<ByteOfCharacter, kUpperHalf> from_unicode_;  // the upper half, by character
  std::size_t from_unicode_size_ = 0;
};

}  // namespace platform
