// How names on disk read: UTF-8 as itself, legacy bytes through Windows-1251.
#include "AnsiCodePage.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "CodePages.h"

namespace platform {

bool IsValidUtf8(std::string_view text) { return conversion::IsValidUtf8(text); }

void ShowName(std::string_view disk_name, std::u16string& shown) {
  if (!IsValidUtf8(disk_name)) {
    AnsiCodePage::Windows1251().ReadInto(disk_name, shown);
    return;
  }
  // Never more UTF-16 units than UTF-8 bytes.
  shown.resize(disk_name.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(disk_name.data());
  const auto length = static_cast<int32_t>(disk_name.size());
  std::size_t units = 0;
  for (int32_t offset = 0; offset < length;) {
    UChar32 character;
    U8_NEXT_UNSAFE(bytes, offset, character);
    if (character <= 0xFFFF) {
      shown[units++] = static_cast<char16_t>(character);
    } else {
      shown[units++] = static_cast<char16_t>(U16_LEAD(character));
      shown[units++] = static_cast<char16_t>(U16_TRAIL(character));
    }
  }
  shown.resize(units);
}

const AnsiCodePage& AnsiCodePage::Windows1251() {
  static const AnsiCodePage code_page;
  return code_page;
}

std::optional<std::string> AnsiCodePage::ToUtf8(std::string_view ansi) const {
  std::u16string read;
  ReadInto(ansi, read);
  if (read.find(u'\uFFFD') != std::u16string::npos) return std::nullopt;
  return conversion::EncodeUtf8(read);
}

void AnsiCodePage::ReadInto(std::string_view ansi, std::u16string& utf16) const {
  utf16.resize(ansi.size());
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    const char16_t character = conversion::CharacterOf(conversion::CodePage::kWindows1251,
                                                       static_cast<unsigned char>(ansi[i]));
    // The table reads the one undefined byte, 0x98, as the C1 control of the
    // same value; no name should show or carry that.
    utf16[i] = character >= 0x80 && character <= 0x9F ? u'\uFFFD' : character;
  }
}

}  // namespace platform
