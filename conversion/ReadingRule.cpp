// ReadingRule: the one reading the user named, where a name has it.
#include "ReadingRule.h"

#include <algorithm>
#include <array>
#include <utility>

#include "DiskNameRule.h"
#include "NameMapping.h"

namespace conversion {

namespace {

// Whether bytes can be DOS bytes of that kind: every byte above ASCII a
// letter (in CP866 also a sign it has: °, №, the no-break space).
bool HasDosReading(std::string_view bytes, NamesReading::Dos dos) {
  return std::all_of(bytes.begin(), bytes.end(), [dos](char byte) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) return true;
    return dos == NamesReading::Dos::kMik ? value <= 0xBF : value <= 0xAF || value >= 0xE0;
  });
}

// The text DOS bytes of that kind stand for.
std::u16string DosText(std::string_view bytes, NamesReading::Dos dos) {
  return dos == NamesReading::Dos::kMik ? ReadThrough(ConvertName(bytes), CodePage::kWindows1251)
                                        : ReadThrough(bytes, CodePage::kDos866);
}

// Whether text is text already, whatever the user says: ASCII, and letters
// of Bulgarian, Russian or Ukrainian or of East Asia. Serbian letters are not
// among them: Russian DOS bytes read through Windows-1251 give Џ, Љ, Њ.
bool IsText(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return c < 0x80 || (c >= u'А' && c <= u'я') ||
           std::u16string_view(u"ЁёІіЇїЄєҐґ").find(c) != std::u16string_view::npos ||
           c >= 0x3040;
  });
}

// The bytes text was read from through code_page; nothing when a character
// has no byte there.
std::optional<std::string> BytesThrough(std::u16string_view text, CodePage code_page) {
  std::string bytes;
  for (const char16_t c : text) {
    const std::optional<unsigned char> byte = ByteOf(code_page, c);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

}  // namespace

std::optional<NamesReading> ParseNamesReading(std::string_view name) {
  using Dos = NamesReading::Dos;
  static constexpr std::array<std::pair<std::string_view, NamesReading>, 14> kReadings = {{
      {"mik", {Dos::kMik, std::nullopt}},
      {"cp866", {Dos::kCp866, std::nullopt}},
      {"cp1251", {Dos::kNone, CodePage::kWindows1251}},
      {"koi8-r", {Dos::kNone, CodePage::kKoi8R}},
      {"koi8-u", {Dos::kNone, CodePage::kKoi8U}},
      {"iso-8859-5", {Dos::kNone, CodePage::kIso8859_5}},
      {"mik/cp1251", {Dos::kMik, CodePage::kWindows1251}},
      {"mik/cp437", {Dos::kMik, CodePage::kDos437}},
      {"mik/cp850", {Dos::kMik, CodePage::kDos850}},
      {"mik/cp866", {Dos::kMik, CodePage::kDos866}},
      {"cp866/cp1251", {Dos::kCp866, CodePage::kWindows1251}},
      {"cp866/cp437", {Dos::kCp866, CodePage::kDos437}},
      {"cp866/cp850", {Dos::kCp866, CodePage::kDos850}},
      {"mac-cyrillic", {Dos::kNone, CodePage::kMacCyrillic}},
  }};
  for (const auto& [known, reading] : kReadings) {
    if (known == name) return reading;
  }
  return std::nullopt;
}

std::optional<std::string> ReadingRule::NewName(std::string_view disk_name) const {
  using Dos = NamesReading::Dos;
  std::optional<std::u16string> text;
  if (text_ != nullptr) {
    // Text: only DOS bytes, those the system's code page holds it in.
    if (reading_.dos == Dos::kNone || reading_.code_page) return std::nullopt;
    const std::optional<std::u16string> shown = text_->Text(disk_name);
    if (!shown || IsText(*shown)) return std::nullopt;
    const std::optional<std::string> bytes = text_->DosBytes(*shown);
    if (!bytes || !HasDosReading(*bytes, reading_.dos)) return std::nullopt;
    const std::u16string words = DosText(*bytes, reading_.dos);
    if (words == *shown) return std::nullopt;
    return text_->DiskName(words);
  }
  if (IsValidUtf8(disk_name)) {
    // A UTF-8 name is a reading only of DOS bytes read through a code page.
    if (reading_.dos == Dos::kNone || !reading_.code_page) return std::nullopt;
    const std::optional<std::u16string> shown = DecodeUtf8(disk_name);
    if (!shown || IsText(*shown)) return std::nullopt;
    const std::optional<std::string> bytes = BytesThrough(*shown, *reading_.code_page);
    if (!bytes || !HasDosReading(*bytes, reading_.dos)) return std::nullopt;
    text = DosText(*bytes, reading_.dos);
  } else if (reading_.dos != Dos::kNone) {
    if (reading_.code_page || !HasDosReading(disk_name, reading_.dos)) return std::nullopt;
    text = DosText(disk_name, reading_.dos);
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
