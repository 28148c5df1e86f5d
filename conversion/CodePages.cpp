// Code page lookups: the generated tables one way, an index built from them at
// compile time the other.
#include "CodePages.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <utility>

#include "CodePageTables.h"

namespace conversion {

namespace {

using UpperHalf = std::array<char16_t, 128>;

// CodePage values subscript this table and both tables built from it, so the order here must
// follow the enum: kDos866 is 1 in both. The assert below compares only the counts.
constexpr std::array<const UpperHalf*, 9> kUpperHalves = {
    &code_page_tables::kWindows1251, &code_page_tables::kDos866,
    &code_page_tables::kDos437,      &code_page_tables::kDos850,
    &code_page_tables::kKoi8R,       &code_page_tables::kKoi8U,
    &code_page_tables::kIso8859_5,   &code_page_tables::kMacCyrillic,
    &code_page_tables::kWindows1252,
};
static_assert(kUpperHalves.size() == kCodePageCount, "one upper half for each code page");

// Every code page's upper half reads as characters below U+2600 (signs, box
// drawing and blocks included): one byte per character of that range, 0 where
// none, indexed from U+0080.
constexpr char32_t kIndexedEnd = 0x2600;
using ByteIndex = std::array<std::uint8_t, kIndexedEnd - 0x80>;

// Inverts an upper half: slot i, which is byte 0x80 + i, is stored at its character's offset from
// U+0080. In Windows-1251 byte 0xC0 is U+0410, so index[0x390] becomes 0xC0. Stored bytes start at
// 0x80, which leaves 0 free to mean none.
constexpr ByteIndex MakeByteIndex(const UpperHalf& upper_half) {
  ByteIndex index{};
  for (int i = 0; i < 128; ++i) index[upper_half[i] - 0x80] = static_cast<std::uint8_t>(0x80 + i);
  return index;
}

template <std::size_t... I>
constexpr std::array<ByteIndex, sizeof...(I)> MakeByteIndexes(std::index_sequence<I...>) {
  // The pack expands in the order of kUpperHalves, so one CodePage value finds matching entries in
  // both.
  return {MakeByteIndex(*kUpperHalves[I])...};
}

constexpr auto kByteIndexes = MakeByteIndexes(std::make_index_sequence<kUpperHalves.size()>());

// Each code page's every byte, ASCII included, for reading a name in one
// lookup a byte: names are read through every page a name may be in.
using WholePage = std::array<char16_t, 256>;

constexpr WholePage MakeWholePage(const UpperHalf& upper_half) {
  WholePage page{};
  for (int i = 0; i < 128; ++i) page[i] = static_cast<char16_t>(i);
  for (int i = 0; i < 128; ++i) page[128 + i] = upper_half[i];
  return page;
}

template <std::size_t... I>
constexpr std::array<WholePage, sizeof...(I)> MakeWholePages(std::index_sequence<I...>) {
  return {MakeWholePage(*kUpperHalves[I])...};
}

constexpr auto kWholePages = MakeWholePages(std::make_index_sequence<kUpperHalves.size()>());

// Guards the subscripts of MakeByteIndex: a character outside U+0080 to U+25FF would have no slot
// in a ByteIndex.
constexpr bool EveryCharacterIndexed() {
  for (const UpperHalf* upper_half : kUpperHalves) {
    for (const char16_t character : *upper_half) {
      if (character < 0x80 || character >= kIndexedEnd) return false;
    }
  }
  return true;
}
static_assert(EveryCharacterIndexed(), "an upper half reads as a character outside the index");

}  // namespace

char16_t CharacterOf(CodePage code_page, unsigned char byte) {
  return CharactersOf(code_page)[byte];
}

// The pointer leads into a constant table with static storage, so it stays good for the whole run
// and nobody frees it.
const char16_t* CharactersOf(CodePage code_page) {
  return kWholePages[static_cast<int>(code_page)].data();
}

// ASCII is answered without a table, and the upper bound is tested next, so the subscript
// character - 0x80 stays inside the index.
std::optional<unsigned char> ByteOf(CodePage code_page, char32_t character) {
  if (character < 0x80) return static_cast<unsigned char>(character);
  if (character >= kIndexedEnd) return std::nullopt;
  const std::uint8_t byte = kByteIndexes[static_cast<int>(code_page)][character - 0x80];
  if (byte == 0) return std::nullopt;
  return byte;
}

// Works unit by unit, so half of a surrogate pair, being above kIndexedEnd, makes the whole result
// nothing, as does one unmapped character; no partial bytes are returned.
std::optional<std::string> BytesOf(std::u16string_view text, CodePage code_page) {
  std::string bytes(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::optional<unsigned char> byte = ByteOf(code_page, text[i]);
    if (!byte) return std::nullopt;
    bytes[i] = static_cast<char>(*byte);
  }
  return bytes;
}

std::u16string ReadThrough(std::string_view bytes, CodePage code_page) {
  std::u16string text(bytes.size(), u'\0');
  ReadInto(bytes, code_page, text.data());
  return text;
}

// The caller provides room for bytes.size() units; no terminator is written. The cast to unsigned
// char matters where char is signed: 0xC0 would otherwise become a negative subscript.
void ReadInto(std::string_view bytes, CodePage code_page, char16_t* text) {
  const WholePage& page = kWholePages[static_cast<int>(code_page)];
  for (std::size_t i = 0; i < bytes.size(); ++i)
    text[i] = page[static_cast<unsigned char>(bytes[i])];
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    char32_t character;
    char32_t least;
    // C0 and C1 could only begin overlong two-byte forms, and leads above F4 only values past
    // U+10FFFF, so they fall through to the rejection along with stray trail bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, character = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, character = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, character = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // Tested before any trail byte is read, so a sequence cut short at the end is rejected without
    // reading past text.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto trail = static_cast<unsigned char>(text[i + k]);
      if ((trail & 0xC0) != 0x80) return false;
      character = (character << 6) | (trail & 0x3F);
    }
    // The lead alone doesn't settle these: E0 80 80 decodes to 0, below the least 0x800, and ED A0
    // 80 decodes to the surrogate U+D800.
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Trail bytes are read with no bounds or form check, which is why the input must already be valid.
std::optional<std::u16string> DecodeUtf8(std::string_view utf8) {
  std::u16string text;
  text.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      text.push_back(lead);
      ++i;
    } else if (lead < 0xE0) {
      // D0 90 gives 0x10 << 6 | 0x10, which is U+0410.
      text.push_back(static_cast<char16_t>(((lead & 0x1F) << 6) | (utf8[i + 1] & 0x3F)));
      i += 2;
    } else if (lead < 0xF0) {
      text.push_back(static_cast<char16_t>(((lead & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) |
                                           (utf8[i + 2] & 0x3F)));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return text;
}

std::string EncodeUtf8(std::u16string_view text) {
  // Measured first, then written in place: a name's one allocation.
  std::size_t length = 0;
  // These thresholds must match the branches of the loop below, or it would write past the end or
  // leave zero bytes.
  for (const char16_t character : text) length += character < 0x80 ? 1 : character < 0x800 ? 2 : 3;
  std::string utf8(length, '\0');
  char* out = utf8.data();
  for (const char16_t character : text) {
    assert((character < 0xD800 || character > 0xDFFF) && "code pages read as the BMP only");
    if (character < 0x80) {
      *out++ = static_cast<char>(character);
    } else if (character < 0x800) {
      *out++ = static_cast<char>(0xC0 | (character >> 6));
      *out++ = static_cast<char>(0x80 | (character & 0x3F));
    } else {
      *out++ = static_cast<char>(0xE0 | (character >> 12));
      *out++ = static_cast<char>(0x80 | ((character >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (character & 0x3F));
    }
  }
  return utf8;
}

void ReadLegacyName(std::string_view legacy_name, std::u16string& shown) {
  shown.resize(legacy_name.size());
  for (std::size_t i = 0; i < legacy_name.size(); ++i) {
    const char16_t character =
        CharacterOf(CodePage::kWindows1251, static_cast<unsigned char>(legacy_name[i]));
    // Tests the character and not the byte: byte 0x80 reads as U+0402, a letter, and is kept.
    shown[i] = character >= 0x80 && character <= 0x9F ? u'\uFFFD' : character;
  }
}

void ShowName(std::string_view disk_name, std::u16string& shown) {
  // Validation comes first because the decoding below trusts every lead and length.
  if (!IsValidUtf8(disk_name)) {
    ReadLegacyName(disk_name, shown);
    return;
  }
  // Never more UTF-16 units than UTF-8 bytes.
  shown.resize(disk_name.size());
  std::size_t units = 0;
  for (std::size_t i = 0; i < disk_name.size();) {
    const auto lead = static_cast<unsigned char>(disk_name[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The shift yields the lead's payload mask: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      character = (character << 6) | (static_cast<unsigned char>(disk_name[i + k]) & 0x3F);
    }
    i += length;
    if (character <= 0xFFFF) {
      shown[units++] = static_cast<char16_t>(character);
    } else {
      // U+1F600 leaves 0xF600, whose top bits 0x3D give D83D and low ten bits 0x200 give DE00.
      character -= 0x10000;
      shown[units++] = static_cast<char16_t>(0xD800 + (character >> 10));
      shown[units++] = static_cast<char16_t>(0xDC00 + (character & 0x3FF));
    }
  }
  shown.resize(units);
}

}  // namespace conversion
