// Scoring a text: its letters in runs, each run by the model of its script,
// its other characters by what kind of sign they are.
#include "NameModel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "NameModelTables.h"

namespace conversion {

namespace {

using name_model::kCyrillicSymbols;
using name_model::kLatinSymbols;

// Costs in half bits, set by hand where no word list says anything: what a
// sign in a name costs, and what a run of letters that no word could be costs.
constexpr int kTypedSignCost = 12;    // «», №, –, ©: signs people type into names
constexpr int kOddSignCost = 26;      // ¤, ¦, a lone accent, no-break space: signs few type
constexpr int kDrawingCost = 40;      // box drawing and blocks: what DOS drew screens with
constexpr int kControlCost = 60;      // C1 controls: never typed
constexpr int kMixedScriptCost = 24;  // each letter of a run mixing Latin and Cyrillic
constexpr int kCapitalisedCost = 2;   // Договор
constexpr int kUpperCaseCost = 12;    // ДОГОВОР
constexpr int kCaseChangeCost = 40;   // each change of case after the first: ДоГовор
// Words cost the model about 5 bits a letter, letters no word holds 10 or more:
// evidence is what a run saves below 7 bits a letter.
constexpr int kNoWordCost = 14;
constexpr int kSignInWordCost = 20;     // a sign between two letters, not between words
constexpr int kSignAfterSignCost = 20;  // each sign of a run after the first: №№ is rarer than №

constexpr std::u16string_view kTypedSigns = u"«»„“”‘’–—…№§°©®™€£¥¢±×÷•·²³¹½¼¾¿¡ªº′″";

enum class Kind : std::uint8_t {
  kNeutral,
  kCyrillic,
  kLatin,
  kOtherLetter,
  kTypedSign,
  kOddSign,
  kDrawing,
  kControl,
};

// Trivial, so that a buffer of them costs nothing until filled.
struct CharacterClass {
  Kind kind;
  bool upper;
  std::uint8_t symbol;  // in the model of its script
};

// Every character a code page reads a byte as lies below U+2600.
constexpr std::size_t kClassified = 0x2600;

int IndexIn(const char16_t* letters, char16_t letter, int others) {
  for (int i = 0; letters[i] != u'\0'; ++i) {
    if (letters[i] == letter) return i;
  }
  return others;
}

// A letter's lower-case form and whether it was upper case, for the letters
// of the Latin-1, Latin Extended-A and Cyrillic blocks.
constexpr bool LowerCase(char16_t character, char16_t& lower) {
  lower = character;
  if (character >= u'A' && character <= u'Z') return lower = character + 32, true;
  if (character >= 0xC0 && character <= 0xDE && character != 0xD7)
    return lower = character + 32, true;
  if (character >= 0x100 && character <= 0x17F) {
    const bool odd_upper =
        (character >= 0x139 && character <= 0x148) || (character >= 0x179 && character <= 0x17E);
    if (character == 0x178) return lower = 0xFF, true;
    if (character == 0x17F || character == 0x138 || character == 0x149) return false;
    const bool upper = odd_upper ? character % 2 == 1 : character % 2 == 0;
    if (upper) lower = character + 1;
    return upper;
  }
  if (character >= 0x400 && character <= 0x40F) return lower = character + 0x50, true;
  if (character >= 0x410 && character <= 0x42F) return lower = character + 0x20, true;
  if (character >= 0x460 && character <= 0x4FF && character % 2 == 0) {
    return lower = character + 1, true;
  }
  return false;
}

CharacterClass Classify(char16_t character) {
  CharacterClass result{Kind::kNeutral, false, 0};
  char16_t lower = character;
  result.upper = LowerCase(character, lower);
  const bool latin_letter = (lower >= u'a' && lower <= u'z') ||
                            (lower >= 0xDF && lower <= 0xFF && lower != 0xF7) ||
                            (lower >= 0x100 && lower <= 0x17F) || lower == 0x192;
  if (latin_letter) {
    result.kind = Kind::kLatin;
    result.symbol =
        static_cast<std::uint8_t>(IndexIn(name_model::kLatinLetters, lower, kLatinSymbols - 2));
  } else if (lower >= 0x400 && lower <= 0x4FF) {
    result.kind = Kind::kCyrillic;
    result.symbol = static_cast<std::uint8_t>(
        IndexIn(name_model::kCyrillicLetters, lower, kCyrillicSymbols - 2));
  } else if (lower >= 0x370 && lower <= 0x3FF) {
    result.kind = Kind::kOtherLetter;
  } else if (character >= 0x80 && character <= 0x9F) {
    result.kind = Kind::kControl;
  } else if (character >= 0x2500 && character <= 0x25FF) {
    result.kind = Kind::kDrawing;
  } else if (character >= 0x80) {
    result.kind = kTypedSigns.find(character) != std::u16string_view::npos ? Kind::kTypedSign
                                                                           : Kind::kOddSign;
  }
  return result;
}

// The character classes, and the model's costs decoded from their levels,
// made once.
struct Tables {
  std::array<CharacterClass, kClassified> classes;
  std::array<std::uint8_t, kCyrillicSymbols * kCyrillicSymbols * kCyrillicSymbols> cyrillic;
  std::array<std::uint8_t, kLatinSymbols * kLatinSymbols> latin;
};

std::uint8_t LevelCost(char level) {
  const char* found = std::strchr(name_model::kCostLevels, level);
  assert(found != nullptr && level != '\0' && "the tables hold cost levels only");
  return static_cast<std::uint8_t>(found - name_model::kCostLevels);
}

Tables MakeTables() {
  Tables tables;
  for (std::size_t i = 0; i < kClassified; ++i)
    tables.classes[i] = Classify(static_cast<char16_t>(i));
  for (std::size_t i = 0; i < tables.cyrillic.size(); ++i) {
    tables.cyrillic[i] = LevelCost(name_model::kCyrillicTrigrams[i]);
  }
  for (std::size_t i = 0; i < tables.latin.size(); ++i) {
    tables.latin[i] = LevelCost(name_model::kLatinBigrams[i]);
  }
  return tables;
}

const Tables& TheTables() {
  static const Tables tables = MakeTables();
  return tables;
}

CharacterClass ClassOf(const Tables& tables, char16_t character) {
  if (character < kClassified) return tables.classes[character];
  return Classify(character);
}

bool IsLetter(Kind kind) {
  return kind == Kind::kCyrillic || kind == Kind::kLatin || kind == Kind::kOtherLetter;
}

// A text with the class of each of its characters.
struct ClassedText {
  std::u16string_view text;
  const CharacterClass* classes;

  Kind KindAt(std::size_t i) const { return classes[i].kind; }
};

// Scores the run of letters text[begin, end) into reading.
void ReadRun(const Tables& tables, const ClassedText& text, std::size_t begin, std::size_t end,
             TextReading& reading) {
  bool cyrillic = false, latin = false, other = false;
  int case_changes = 0, upper = 0;
  bool previous_upper = false;
  for (std::size_t i = begin; i < end; ++i) {
    const CharacterClass& c = text.classes[i];
    cyrillic |= c.kind == Kind::kCyrillic;
    latin |= c.kind == Kind::kLatin;
    other |= c.kind == Kind::kOtherLetter;
    upper += c.upper;
    if (i > begin + 1 && c.upper != previous_upper) ++case_changes;
    if (i == begin + 1 && c.upper && !previous_upper) ++case_changes;  // dOG
    previous_upper = c.upper;
  }
  const int length = static_cast<int>(end - begin);
  if (cyrillic && !latin && length > 1 && upper != length) reading.capitals_only = false;
  if (upper == length && length > 1) {
    reading.cost += kUpperCaseCost;
  } else if (upper == 1 && text.classes[begin].upper) {
    reading.cost += kCapitalisedCost;
  } else if (upper > 0) {
    reading.cost += kCaseChangeCost * (case_changes > 0 ? case_changes : 1);
  }
  if (int{cyrillic} + int{latin} + int{other} > 1 || other) {
    reading.cost += kMixedScriptCost * length;
    return;
  }
  int cost = 0;
  if (cyrillic) {
    constexpr std::size_t kBoundary = kCyrillicSymbols - 1;
    std::size_t first = kBoundary, second = kBoundary;
    for (std::size_t i = begin; i <= end; ++i) {
      const std::size_t next = i < end ? text.classes[i].symbol : kBoundary;
      cost += tables.cyrillic[(first * kCyrillicSymbols + second) * kCyrillicSymbols + next];
      first = second, second = next;
    }
    reading.cyrillic_evidence += kNoWordCost * (length + 1) - cost;
    reading.longest_cyrillic_word = std::max(reading.longest_cyrillic_word, length);
  } else {
    constexpr std::size_t kBoundary = kLatinSymbols - 1;
    std::size_t previous = kBoundary;
    for (std::size_t i = begin; i <= end; ++i) {
      const std::size_t next = i < end ? text.classes[i].symbol : kBoundary;
      cost += tables.latin[previous * kLatinSymbols + next];
      previous = next;
    }
  }
  reading.cost += cost;
}

// What the sign text[i] costs beyond its kind for where it stands: signs stand
// between words, one at a time. Before a letter, only an opening quote that
// the name closes again, or an apostrophe, is at home.
int PlacementCost(const ClassedText& classed, std::size_t i) {
  const std::u16string_view text = classed.text;
  int cost = 0;
  const bool after_letter = i > 0 && IsLetter(classed.KindAt(i - 1));
  const bool before_letter = i + 1 < text.size() && IsLetter(classed.KindAt(i + 1));
  if (i > 0 && classed.KindAt(i - 1) >= Kind::kTypedSign) cost += kSignAfterSignCost;
  if (text[i] == u'”' || text[i] == u'»') {
    // A closing quote the name never opened is some other character's reading.
    const std::u16string_view opening = text[i] == u'”' ? u"“" : u"«";
    if (text.substr(0, i).find(opening) == std::u16string_view::npos) {
      return cost + kSignInWordCost;
    }
  }
  if (text[i] == u'’' || !before_letter) return cost;
  if (after_letter) return cost + kSignInWordCost;
  constexpr std::u16string_view kOpening = u"«„“‘";
  constexpr std::u16string_view kClosing = u"»“”’";
  const std::size_t opening = kOpening.find(text[i]);
  if (opening != std::u16string_view::npos &&
      text.find(kClosing[opening], i + 1) != std::u16string_view::npos) {
    return cost;
  }
  return cost + kSignInWordCost;
}

}  // namespace

TextReading ReadText(std::u16string_view text, int ceiling) {
  const Tables& tables = TheTables();
  // A name has at most 255 characters; a longer text classes on the heap.
  std::array<CharacterClass, 256> local;
  std::vector<CharacterClass> heap;
  CharacterClass* classes = local.data();
  if (text.size() > local.size()) {
    heap.resize(text.size());
    classes = heap.data();
  }
  // Classed one character ahead of the reading, which looks one ahead: a
  // reading stopped at its ceiling classes no more of the text.
  if (!text.empty()) classes[0] = ClassOf(tables, text[0]);
  const ClassedText classed{text, classes};

  TextReading reading;
  std::size_t run_begin = 0;
  bool in_run = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i + 1 < text.size()) classes[i + 1] = ClassOf(tables, text[i + 1]);
    const Kind kind = i < text.size() ? classes[i].kind : Kind::kNeutral;
    if (IsLetter(kind)) {
      if (!in_run) run_begin = i, in_run = true;
      continue;
    }
    if (in_run) {
      ReadRun(tables, classed, run_begin, i, reading);
      in_run = false;
      if (reading.cost >= ceiling) break;
    }
    if (kind >= Kind::kTypedSign) {
      const int placement = PlacementCost(classed, i);
      reading.cost += placement;
      reading.misplaced_signs += placement >= kSignInWordCost;
    }
    switch (kind) {
      case Kind::kTypedSign:
        reading.cost += kTypedSignCost;
        break;
      case Kind::kOddSign:
        reading.cost += kOddSignCost;
        break;
      case Kind::kDrawing:
        reading.cost += kDrawingCost;
        break;
      case Kind::kControl:
        reading.cost += kControlCost;
        break;
      default:
        break;
    }
    if (reading.cost >= ceiling) break;
  }
  return reading;
}

}  // namespace conversion
