// How names on disk read: UTF-8 as itself, legacy bytes through Windows-1251;
// the code pages' tables taken from ICU.
#include "AnsiCodePage.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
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
  static const AnsiCodePage code_page("windows-1251");
  return code_page;
}

const AnsiCodePage& AnsiCodePage::Dos866() {
  static const AnsiCodePage code_page("ibm-866");
  return code_page;
}

const AnsiCodePage& AnsiCodePage::Dos437() {
  static const AnsiCodePage code_page("ibm-437");
  return code_page;
}

AnsiCodePage::AnsiCodePage(const char* icu_name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(icu_name, &status);
  assert(U_SUCCESS(status) && "ICU ships the Windows and DOS Cyrillic converters");
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  for (int byte = 0; byte < 256; ++byte) {
    // ASCII is itself in every code page here; ICU's IBM tables would swap a
    // few control characters, which no name holds.
    char16_t reading = static_cast<char16_t>(byte);
    bool has_reading = true;
    if (byte >= 0x80) {
      const char source = static_cast<char>(byte);
      UChar target[2] = {};
      status = U_ZERO_ERROR;
      ucnv_reset(converter);
      const int32_t length = ucnv_toUChars(converter, target, 2, &source, 1, &status);
      if (U_SUCCESS(status) && length == 1) {
        from_unicode_[from_unicode_size_++] = {target[0], static_cast<unsigned char>(byte)};
      }
      // ICU reads Windows-1251's one undefined byte, 0x98, as the C1 control
      // of the same value; no new name should carry that, so it reads as none.
      reading = target[0];
      has_reading = U_SUCCESS(status) && length == 1 && !(reading >= 0x80 && reading <= 0x9F);
    }
    to_unicode_[byte] = has_reading ? reading : kNoReading;
    std::string utf8;
    if (has_reading) AppendUtf8(utf8, reading);
    assert(utf8.size() <= kLongestUtf8Form && "these code pages read only within the BMP");
    to_utf8_[byte].size = static_cast<std::uint8_t>(utf8.size());
    utf8.copy(to_utf8_[byte].bytes, utf8.size());
  }
  ucnv_close(converter);
  std::sort(from_unicode_.begin(), from_unicode_.begin() + from_unicode_size_,
            [](const ByteOfCharacter& a, const ByteOfCharacter& b) {
              return a.character < b.character;
            });
}

std::optional<std::string> AnsiCodePage::ToUtf8(std::string_view ansi) const {
  if (IsAscii(ansi)) return std::string(ansi);

  std::string utf8(ansi.size() * kLongestUtf8Form, '\0');
  std::size_t length = 0;
  for (const char byte : ansi) {
    const Utf8Form& form = to_utf8_[static_cast<unsigned char>(byte)];
    if (form.size == 0) return std::nullopt;
    for (std::uint8_t i = 0; i < form.size; ++i) utf8[length++] = form.bytes[i];
  }
  utf8.resize(length);
  return utf8;
}

void AnsiCodePage::ReadInto(std::string_view ansi, std::u16string& utf16) const {
  utf16.resize(ansi.size());
  for (std::size_t i = 0; i < ansi.size(); ++i) {
    const char16_t character = to_unicode_[static_cast<unsigned char>(ansi[i])];
    utf16[i] = character == kNoReading ? u'\uFFFD' : character;
  }
}

std::optional<unsigned char> AnsiCodePage::ByteOf(char32_t character) const {
  if (character < 0x80) return static_cast<unsigned char>(character);
  const auto end = from_unicode_.begin() + from_unicode_size_;
  const auto found = std::lower_bound(
      from_unicode_.begin(), end, character,
      [](const ByteOfCharacter& entry, char32_t wanted) { return entry.character < wanted; });
  if (found == end || found->character != character) return std::nullopt;
  return found->byte;
}

}  // namespace platform
