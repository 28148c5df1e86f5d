// ReadingRule: the one reading the user named, where a name has it.
#include "ReadingRule.h"

#include <algorithm>
#include <array>
#include <utility>

namespace conversion {

namespace {

// Whether text is text already, whatever the user says: ASCII, and letters
// of Bulgarian, Russian or Ukrainian or of East Asia. Serbian letters are not
// among them: Russian DOS bytes read through Windows-1251 give Џ, Љ, Њ.
bool IsText(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return c < 0x80 || IsCommonCyrillicLetter(c) || c >= 0x3040;
  });
}

}  // namespace

std::optional<NamesReading> ParseNamesReading(std::string_view name) {
  constexpr DosLayout kMik = DosLayout::kMik, kCp866 = DosLayout::kCp866;
  static constexpr std::array<std::pair<std::string_view, NamesReading>, 14> kReadings = {{
      {"mik", {kMik, std::nullopt}},
      {"cp866", {kCp866, std::nullopt}},
      {"cp1251", {std::nullopt, CodePage::kWindows1251}},
      {"koi8-r", {std::nullopt, CodePage::kKoi8R}},
      {"koi8-u", {std::nullopt, CodePage::kKoi8U}},
      {"iso-8859-5", {std::nullopt, CodePage::kIso8859_5}},
      {"mik/cp1251", {kMik, CodePage::kWindows1251}},
      {"mik/cp437", {kMik, CodePage::kDos437}},
      {"mik/cp850", {kMik, CodePage::kDos850}},
      {"mik/cp866", {kMik, CodePage::kDos866}},
      {"cp866/cp1251", {kCp866, CodePage::kWindows1251}},
      {"cp866/cp437", {kCp866, CodePage::kDos437}},
      {"cp866/cp850", {kCp866, CodePage::kDos850}},
      {"mac-cyrillic", {std::nullopt, CodePage::kMacCyrillic}},
  }};
  for (const auto& [known, reading] : kReadings) {
    if (known == name) return reading;
  }
  return std::nullopt;
}

std::optional<std::string> ReadingRule::NewName(std::string_view disk_name) const {
  std::optional<std::u16string> text;
  if (text_ != nullptr) {
    // Text: only DOS bytes, those the system's code page holds it in.
    if (!reading_.dos || reading_.code_page) return std::nullopt;
    const std::optional<std::u16string> shown = text_->Text(disk_name);
    if (!shown || IsText(*shown)) return std::nullopt;
    const std::optional<std::string> bytes = text_->DosBytes(*shown);
    if (!bytes || !HasDosReading(*bytes, *reading_.dos)) return std::nullopt;
    const std::u16string words = DosText(*bytes, *reading_.dos);
    if (words == *shown) return std::nullopt;
    return text_->DiskName(words);
  }
  if (IsValidUtf8(disk_name)) {
    // A UTF-8 name is a reading only of DOS bytes read through a code page.
    if (!reading_.dos || !reading_.code_page) return std::nullopt;
    const std::optional<std::u16string> shown = DecodeUtf8(disk_name);
    if (!shown || IsText(*shown)) return std::nullopt;
    const std::optional<std::string> bytes = BytesOf(*shown, *reading_.code_page);
    if (!bytes || !HasDosReading(*bytes, *reading_.dos)) return std::nullopt;
    text = DosText(*bytes, *reading_.dos);
  } else if (reading_.dos) {
    if (reading_.code_page || !HasDosReading(disk_name, *reading_.dos)) return std::nullopt;
    text = DosText(disk_name, *reading_.dos);
  } else {
    text = ReadThrough(disk_name, *reading_.code_page);
    // A byte the code page leaves undefined reads as a control: no text.
    if (std::any_of(text->begin(), text->end(),
                    [](char16_t c) { return c >= 0x80 && c <= 0x9F; })) {
      return std::nullopt;
    }
  }
  std::string new_name = EncodeUtf8(*text);
  if (new_name == disk_name) return std::nullopt;
  return new_name;
}

}  // namespace conversion
