// Windows-1251, the code page in which this program's output is defined, as
// the reading of legacy names on Linux: names that are not valid UTF-8, written
// by DOS- and Windows-era tools.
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
  // The Windows-1251 table, read once from ICU's converter.
  static const AnsiCodePage& Windows1251();

  // The UTF-8 form of the Windows-1251 reading of ansi; nothing when a byte has
  // no reading in Windows-1251.
  std::optional<std::string> ToUtf8(std::string_view ansi) const;

  // Replaces utf16 with the Windows-1251 reading of ansi; a byte without one
  // reads as U+FFFD.
  void ReadInto(std::string_view ansi, std::u16string& utf16) const;

 private:
  AnsiCodePage();

  static constexpr char16_t kNoReading = 0xFFFF;
  static constexpr std::size_t kLongestUtf8Form = 3;  // of a character in the BMP
  struct Utf8Form {
    char bytes[kLongestUtf8Form];
    std::uint8_t size;  // 0 where the byte has no reading
  };
  std::array<char16_t, 256> to_unicode_;  // kNoReading where a byte has none
  std::array<Utf8Form, 256> to_utf8_;
};

}  // namespace platform
