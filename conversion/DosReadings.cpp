// DOS bytes as letters: the byte rule for MIK, the code page for CP866.
#include "DosReadings.h"

#include <algorithm>

#include "CodePages.h"
#include "NameMapping.h"

namespace conversion {

bool HasDosReading(std::string_view bytes, DosLayout layout) {
  return std::all_of(bytes.begin(), bytes.end(), [layout](char byte) {
    // Where char is signed, a byte from 0x80 up would be negative and pass the ASCII test below.
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) return true;
    // 0xB0 passes as MIK alone, 0xE0 as CP866 alone, and 0xC4 as neither.
    return layout == DosLayout::kMik ? value <= 0xBF : value <= 0xAF || value >= 0xE0;
  });
}

std::u16string DosText(std::string_view bytes, DosLayout layout) {
  return layout == DosLayout::kMik ? ReadThrough(ConvertName(bytes), CodePage::kWindows1251)
                                   : ReadThrough(bytes, CodePage::kDos866);
}

bool IsCommonCyrillicLetter(char16_t character) {
  // Ё and ё lie outside the unbroken run from А to я, so they are listed too.
  return (character >= u'А' && character <= u'я') ||
         std::u16string_view(u"ЁёІіЇїЄєҐґ").find(character) != std::u16string_view::npos;
}

}  // namespace conversion
