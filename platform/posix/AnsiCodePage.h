// How Linux names read: Windows-1251, the code page in which this program's
// output is defined, is the reading of legacy names (names that are not valid
// UTF-8, written by DOS- and Windows-era tools).
#pragma once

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

  // The UTF-8 form of the reading of ansi; nothing when a byte has no reading
  // (0x98, which Windows-1251 leaves undefined).
  std::optional<std::string> ToUtf8(std::string_view ansi) const;

  // Replaces utf16 with the reading of ansi; a byte without one reads as U+FFFD.
  void ReadInto(std::string_view ansi, std::u16string& utf16) const;

 private:
  AnsiCodePage() = default;
};

}  // namespace platform
