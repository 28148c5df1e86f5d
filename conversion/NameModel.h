// How a text reads as the name of a file: a letter model of Bulgarian,
// Russian and Ukrainian words, one of Western words, and the signs people
// type into names.
#pragma once

#include <limits>
#include <string_view>

#include "CodePages.h"

namespace conversion {

struct TextReading {
  int cost = 0;  // half bits: how unlikely the text is as a name; lower reads better
  // Half bits by which its Cyrillic words cost less than 7 bits a letter,
  // where letters that make no word cost more: how sure the model is that
  // they are words at all.
  int cyrillic_evidence = 0;
  int longest_cyrillic_word = 0;  // in letters
  int cyrillic_letters = 0;       // in every run of Cyrillic letters
  int latin_letters = 0;          // in every run of Latin letters
  int case_changes = 0;           // inside words, as in ДоГовор, but not in ДОГОВОР
  bool capitals_only = true;      // every Cyrillic word of two letters or more in capitals
  // Signs out of place: inside or in front of a word, right after another
  // sign, or a closing quote never opened.
  int misplaced_signs = 0;
};

// Judges text, a name's characters; ASCII other than letters costs nothing,
// since every reading of a name shares it. Once the cost reaches ceiling the
// rest of the text is not read: the reading then costs at least ceiling, and
// says nothing else that holds for the whole text.
TextReading ReadText(std::u16string_view text, int ceiling = std::numeric_limits<int>::max());

// Judges bytes as code_page reads them, as ReadText judges that text, without
// writing the text out: a name is read through every code page it may be in.
TextReading ReadBytes(std::string_view bytes, CodePage code_page,
                      int ceiling = std::numeric_limits<int>::max());

}  // namespace conversion
