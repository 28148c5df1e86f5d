// The two DOS layouts of Cyrillic names, and what their bytes read as.
#pragma once

#include <string>
#include <string_view>

namespace conversion {

enum class DosLayout {
  kMik,    // Bulgarian DOS: А-я at 0x80-0xBF, the byte rule's layout
  kCp866,  // Russian DOS: А-п at 0x80-0xAF, р-я at 0xE0-0xEF
};

// Whether bytes can be a DOS name in layout: every byte above ASCII a letter,
// or in Russian DOS a sign people typed. MIK keeps its letters in 0x80-0xBF;
// CP866 keeps А-п in 0x80-0xAF, р-я in 0xE0-0xEF, Ё, ё, Є, є, Ї, ї, Ў, ў after
// them and then °, ∙, ·, √, №, ¤, ■ and the no-break space. Their other bytes
// draw boxes.
bool HasDosReading(std::string_view bytes, DosLayout layout);

// The text DOS bytes of layout stand for: MIK's by the byte rule
// (ConvertName), then Windows-1251; CP866's as that code page reads them.
std::u16string DosText(std::string_view bytes, DosLayout layout);

// A letter of Bulgarian, Russian or Ukrainian: А-я, Ё, ё, І, і, Ї, ї, Є, є, Ґ, ґ.
bool IsCommonCyrillicLetter(char16_t character);

}  // namespace conversion
