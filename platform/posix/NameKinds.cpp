// Telling DOS names from Windows names and from the system's own UTF-8 names,
// by the shape each reading of DOS bytes gives.
#include "NameKinds.h"

#include <unicode/utf8.h>

#include "AnsiCodePage.h"
#include "NameMapping.h"

namespace platform {

namespace {

// The bytes the rule raises: DOS letters А-я, Windows signs and Ё, ё, і, ї.
bool IsMoved(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// Windows-1251's letters А-я, which no DOS name holds.
bool IsWindowsLetter(unsigned char byte) { return byte >= 0xC0; }

bool IsLatinLetter(char32_t character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

// The characters of utf8, which must be valid UTF-8.
std::u32string CharactersOf(std::string_view utf8) {
  std::u32string characters;
  characters.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  const auto length = static_cast<int32_t>(utf8.size());
  for (int32_t offset = 0; offset < length;) {
    UChar32 character;
    U8_NEXT_UNSAFE(bytes, offset, character);
    characters.push_back(static_cast<char32_t>(character));
  }
  return characters;
}

// The DOS bytes characters were read from through code_page, when they have
// the shape such a reading has: every non-ASCII character the reading of a
// byte 0x80-0xBF (a DOS letter), each run of them clear of Latin letters (a
// DOS word reads as a whole word of signs, where a modern name has its ™, é or
// │ next to Latin letters), and one run of two or more (a DOS word of two
// letters, where a modern name has its ’, № or – one at a time). Nothing
// when they do not.
std::optional<std::string> DosBytesRead(const std::u32string& characters,
                                        const AnsiCodePage& code_page) {
  std::string bytes;
  bool long_run = false;
  std::size_t run = 0;  // non-ASCII characters just before this one
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char32_t character = characters[i];
    if (character < 0x80) {
      if (run > 0 && IsLatinLetter(character)) return std::nullopt;
      run = 0;
      bytes.push_back(static_cast<char>(character));
      continue;
    }
    const auto byte = code_page.ByteOf(character);
    if (!byte || !IsMoved(*byte)) return std::nullopt;
    if (run == 0 && i > 0 && IsLatinLetter(characters[i - 1])) return std::nullopt;
    long_run = long_run || ++run >= 2;
    bytes.push_back(static_cast<char>(*byte));
  }
  if (!long_run) return std::nullopt;
  return bytes;
}

// Read through CP866, the DOS letters А-п come out right and р-я, which CP866
// keeps higher up, come out as the box-drawing signs of 0xB0-0xBF. Without such
// a sign the reading is already the right Cyrillic.
std::optional<std::string> AsRussianDosReadIt(const std::u32string& characters) {
  std::optional<std::string> bytes = DosBytesRead(characters, AnsiCodePage::Dos866());
  if (!bytes) return std::nullopt;
  for (const char byte : *bytes) {
    if (static_cast<unsigned char>(byte) >= 0xB0) return bytes;
  }
  return std::nullopt;
}

}  // namespace

NameReading ReadName(std::string_view disk_name) {
  if (!IsValidUtf8(disk_name)) {
    // Not UTF-8, so some byte is 0x80 or above; without a letter А-я, all of
    // them lie in 0x80-0xBF.
    for (const char byte : disk_name) {
      if (IsWindowsLetter(static_cast<unsigned char>(byte))) {
        return {NameKind::kWindows, std::string(disk_name)};
      }
    }
    return {NameKind::kDos, std::string(disk_name)};
  }
  const std::u32string characters = CharactersOf(disk_name);
  // Windows shows DOS bytes as their Windows-1251 reading and writes that to
  // its disks; Linux tools read them through CP866 or CP437. The three share
  // only ¬, « and », for which the Windows reading is taken.
  if (auto bytes = DosBytesRead(characters, AnsiCodePage::Windows1251())) {
    return {NameKind::kDosAsWindows, *bytes};
  }
  if (auto bytes = AsRussianDosReadIt(characters)) return {NameKind::kDosAsRussian, *bytes};
  if (auto bytes = DosBytesRead(characters, AnsiCodePage::Dos437())) {
    return {NameKind::kDosAsArchiver, *bytes};
  }
  return {NameKind::kOwn, {}};
}

std::optional<std::string> RenamedName(std::string_view disk_name) {
  const NameReading reading = ReadName(disk_name);
  switch (reading.kind) {
    case NameKind::kOwn:
      return std::nullopt;
    case NameKind::kWindows:
      // The rule would turn its ё, №, « », – and ’ into other letters.
      return AnsiCodePage::Windows1251().ToUtf8(reading.bytes);
    default:
      return AnsiCodePage::Windows1251().ToUtf8(conversion::ConvertName(reading.bytes));
  }
}

}  // namespace platform
