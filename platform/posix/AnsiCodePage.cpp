// How names on disk read: UTF-8 as itself, legacy bytes through Windows-1251,
// with the table taken from ICU.
#include "AnsiCodePage.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cassert>

namespace platform {

namespace {

bool IsAscii(std::string_view text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, UChar32 character) {
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  [[maybe_unused]] UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, character, error);
  assert(!error && "a code point from the table always fits");
  out.append(reinterpret_cast<const char*>(buffer), length);
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t offset = 0; offset < length;) {
    UChar32 character;
    U8_NEXT(bytes, offset, length, character);
    if (character < 0) return false;
  }
  return true;
}

void ShowName(std::string_view disk_name, std::u16string& shown) {
  if (!IsValidUtf8(disk_name)) {
    AnsiCodePage::Windows1251().ReadInto(disk_name, shown);
    return;
  }
  shown.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(disk_name.data());
  const auto length = static_cast<int32_t>(disk_name.size());
  for (int32_t offset = 0; offset < length;) {
    UChar32 character;
    U8_NEXT_UNSAFE(bytes, offset, character);
    if (character <= 0xFFFF) {
      shown.push_back(static_cast<char16_t>(character));
    } else {
      shown.push_back(static_cast<char16_t>(U16_LEAD(character)));
      shown.push_back(static_cast<char16_t>(U16_TRAIL(character)));
    }
  }
}

const AnsiCodePage& AnsiCodePage::Windows1251() {
  static const AnsiCodePage code_page;
  return code_page;
}

AnsiCodePage::AnsiCodePage() {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-1251", &status);
  assert(U_SUCCESS(status) && "ICU ships the Windows-1251 converter");
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  for (int byte = 0; byte < 256; ++byte) {
    const char source = static_cast<char>(byte);
    UChar target[2];
    status = U_ZERO_ERROR;
    ucnv_reset(converter);
    const int32_t length = ucnv_toUChars(converter, target, 2, &source, 1, &status);
    // ICU reads the code page's one undefined byte, 0x98, as the C1 control of
    // the same value; no name should carry that, so it counts as no reading.
    const bool has_reading =
        U_SUCCESS(status) && length == 1 && !(target[0] >= 0x80 && target[0] <= 0x9F);
    to_unicode_[byte] = has_reading ? target[0] : kNoReading;
  }
  ucnv_close(converter);
}

std::optional<std::string> AnsiCodePage::ToUtf8(std::string_view ansi) const {
  if (IsAscii(ansi)) return std::string(ansi);

  std::string utf8;
  utf8.reserve(ansi.size() * 2);
  for (const char byte : ansi) {
    const char16_t character = to_unicode_[static_cast<unsigned char>(byte)];
    if (character == kNoReading) return std::nullopt;
    AppendUtf8(utf8, character);
  }
  return utf8;
}

void AnsiCodePage::ReadInto(std::string_view ansi, std::u16string& utf16) const {
  utf16.clear();
  for (const char byte : ansi) {
    const char16_t character = to_unicode_[static_cast<unsigned char>(byte)];
    utf16.push_back(character == kNoReading ? u'\uFFFD' : character);
  }
}

}  // namespace platform
