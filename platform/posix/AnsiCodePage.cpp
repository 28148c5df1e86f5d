// How names on disk read: UTF-8 as itself, legacy bytes through Windows-1251.
#include "AnsiCodePage.h"

#include "CodePages.h"

namespace platform {

// Passes validity checks, display readings and legacy decoding on to the conversion code, adding
// one shared code page object and a strict conversion to UTF-8.
bool IsValidUtf8(std::string_view text) { return conversion::IsValidUtf8(text); }

void ShowName(std::string_view disk_name, std::u16string& shown) {
  conversion::ShowName(disk_name, shown);
}

const AnsiCodePage& AnsiCodePage::Windows1251() {
  static const AnsiCodePage code_page;
  return code_page;
}

std::optional<std::string> AnsiCodePage::ToUtf8(std::string_view ansi) const {
  std::u16string read;
  ReadInto(ansi, read);
  // ReadInto marks a byte without a reading as U+FFFD, so a single one makes the whole conversion
  // return nothing.
  if (read.find(u'\uFFFD') != std::u16string::npos) return std::nullopt;
  return conversion::EncodeUtf8(read);
}

void AnsiCodePage::ReadInto(std::string_view ansi, std::u16string& utf16) const {
  conversion::ReadLegacyName(ansi, utf16);
}

}  // namespace platform
