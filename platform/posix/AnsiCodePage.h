// Windows-1251 as this program's ANSI code page on Linux, where names on disk
// are UTF-8 or, for files written by DOS-era tools, raw legacy bytes.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// True when text is well-formed UTF-8: no stray, overlong or surrogate forms.
bool IsValidUtf8(std::string_view text);

class AnsiCodePage {
 public:
  // The Windows-1251 tables, read once from ICU's converter.
  static const AnsiCodePage& Windows1251();

  // A name as found on disk, in ANSI bytes: valid UTF-8 is read as Unicode and
  // each character Windows-1251 lacks becomes '?'; anything else is a legacy
  // name and comes back byte for byte.
  std::string Present(std::string_view disk_name) const;

  // The UTF-8 form of the Windows-1251 reading of ansi; nothing when a byte has
  // no reading in Windows-1251.
  std::optional<std::string> ToUtf8(std::string_view ansi) const;

  // Replaces utf16 with the Windows-1251 reading of ansi; a byte without one
  // reads as U+FFFD.
  void ReadInto(std::string_view ansi, std::u16string& utf16) const;

 private:
  AnsiCodePage();

  static constexpr char16_t kNoReading = 0xFFFF;
  std::array<char16_t, 256> to_unicode_;             // kNoReading where a byte has none
  std::unordered_map<char32_t, char> from_unicode_;  // non-ASCII characters only
};

}  // namespace platform
