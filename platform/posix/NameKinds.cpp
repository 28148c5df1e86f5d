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

// Windows shows DOS bytes as their Windows-1251 reading and writes that to its
// disks: signs and the few letters of 0x80-0xBF, never a letter А-я. Two of
// those signs side by side, as any DOS word of two letters gives, tell it from
// a modern name, whose ’, №, « » or – stand one at a time.
std::optional<std::string> AsWindowsWroteIt(const std::u32string& characters) {
  std::string bytes;
  bool pair = false;
  bool after_moved = false;
  for (const char32_t character : characters) {
    const auto byte = AnsiCodePage::Windows1251().ByteOf(character);
    if (!byte || IsWindowsLetter(*byte)) return std::nullopt;
    pair = pair || (after_moved && IsMoved(*byte));
    after_moved = IsMoved(*byte);
    bytes.push_back(static_cast<char>(*byte));
  }
  if (!pair) return std::nullopt;
  return bytes;
}

// Read through CP866, the DOS letters А-п come out right and р-я, which CP866
// keeps higher up, come out as the box-drawing signs of 0xB0-0xBF. Without such
// a sign the reading is already the right Cyrillic.
std::optional<std::string> AsRussianDosReadIt(const std::u32string& characters) {
  std::string bytes;
  bool box_sign = false;
  for (const char32_t character : characters) {
    const auto byte = AnsiCodePage::Dos866().ByteOf(character);
    if (!byte || *byte >= 0xC0) return std::nullopt;
    box_sign = box_sign || *byte >= 0xB0;
    bytes.push_back(static_cast<char>(*byte));
  }
  if (!box_sign) return std::nullopt;
  return bytes;
}

// Read through CP437, a Cyrillic word becomes a whole word of accented letters
// and signs; a Western name has its accents inside Latin words (créé, Ça). So:
// every non-ASCII character a reading of a byte 0x80-0xBF, each run of them
// clear of Latin letters, and at least one run of two or more.
std::optional<std::string> AsArchiverReadIt(const std::u32string& characters) {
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
    const auto byte = AnsiCodePage::Dos437().ByteOf(character);
    if (!byte || !IsMoved(*byte)) return std::nullopt;
    if (run == 0 && i > 0 && IsLatinLetter(characters[i - 1])) return std::nullopt;
    long_run = long_run || ++run >= 2;
    bytes.push_back(static_cast<char>(*byte));
  }
  if (!long_run) return std::nullopt;
  return bytes;
}

}  // namespace

NameReading ReadName(std::string_view disk_name) {
  if (!IsValidUtf8(disk_name)) {
    // Any byte of 0x80-0xFF makes a name that is not UTF-8; without a letter
    // А-я, those bytes all lie in 0x80-0xBF.
    for (const char byte : disk_name) {
      if (IsWindowsLetter(static_cast<unsigned char>(byte))) {
        return {NameKind::kWindows, std::string(disk_name)};
      }
    }
    return {NameKind::kDos, std::string(disk_name)};
  }
  const std::u32string characters = CharactersOf(disk_name);
  if (auto bytes = AsWindowsWroteIt(characters)) return {NameKind::kDosAsWindows, *bytes};
  if (auto bytes = AsRussianDosReadIt(characters)) return {NameKind::kDosAsRussian, *bytes};
  if (auto bytes = AsArchiverReadIt(characters)) return {NameKind::kDosAsArchiver, *bytes};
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
