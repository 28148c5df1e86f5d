// Scoring a text: its letters in runs, each run by the model of its script,
// its other characters by what kind of sign they are.
#include "NameModel.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <concepts>
#include <cstdint>

#include "CodePages.h"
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
// made once; and the classes of each code page's characters, so that a
// name's bytes are read through a code page with one lookup a byte.
struct Tables {
  std::array<CharacterClass, kClassified> classes;
  std::array<std::uint8_t, kCyrillicSymbols * kCyrillicSymbols * kCyrillicSymbols> cyrillic;
  std::array<std::uint8_t, kLatinSymbols * kLatinSymbols> latin;
  std::array<std::array<CharacterClass, 256>, kCodePageCount> page_classes;
};

// Each cost level's character, decoded: the trigram table alone holds tens of
// thousands of them, looked up once each when the tables are made.
class LevelCosts {
 public:
  LevelCosts() {
    costs_.fill(kNoLevel);
    for (std::size_t i = 0; name_model::kCostLevels[i] != '\0'; ++i) {
      costs_[static_cast<unsigned char>(name_model::kCostLevels[i])] = static_cast<std::uint8_t>(i);
    }
  }

  std::uint8_t operator()(char level) const {
    const std::uint8_t cost = costs_[static_cast<unsigned char>(level)];
    assert(cost != kNoLevel && "the tables hold cost levels only");
    return cost;
  }

 private:
  static constexpr std::uint8_t kNoLevel = 0xFF;
  std::array<std::uint8_t, 256> costs_;
};

Tables MakeTables() {
  Tables tables;
  for (std::size_t i = 0; i < kClassified; ++i)
    tables.classes[i] = Classify(static_cast<char16_t>(i));
  const LevelCosts level_cost;
  for (std::size_t i = 0; i < tables.cyrillic.size(); ++i) {
    tables.cyrillic[i] = level_cost(name_model::kCyrillicTrigrams[i]);
  }
  for (std::size_t i = 0; i < tables.latin.size(); ++i) {
    tables.latin[i] = level_cost(name_model::kLatinBigrams[i]);
  }
  for (std::size_t page = 0; page < kCodePageCount; ++page) {
    const char16_t* characters = CharactersOf(static_cast<CodePage>(page));
    for (std::size_t byte = 0; byte < 256; ++byte) {
      tables.page_classes[page][byte] = tables.classes[characters[byte]];
    }
  }
  return tables;
}

const Tables& TheTables() {
  static const Tables tables = MakeTables();
  return tables;
}

bool IsLetter(Kind kind) {
  return kind == Kind::kCyrillic || kind == Kind::kLatin || kind == Kind::kOtherLetter;
}

// What a reading asks of a text: its length, its characters and their classes.
// Utf16Text and PageText below are the two kinds of text read.
template <typename Text>
concept ReadableText = requires(const Text& text, std::size_t i) {
  { text.size() } -> std::same_as<std::size_t>;
  { text[i] } -> std::same_as<char16_t>;
  { text.ClassAt(i) } -> std::same_as<CharacterClass>;
};

// Characters as they are.
class Utf16Text {
 public:
  Utf16Text(const Tables& tables, std::u16string_view text) : tables_(tables), text_(text) {}

  std::size_t size() const { return text_.size(); }
  char16_t operator[](std::size_t i) const { return text_[i]; }
  CharacterClass ClassAt(std::size_t i) const {
    const char16_t character = text_[i];
    return character < kClassified ? tables_.classes[character] : Classify(character);
  }

 private:
  const Tables& tables_;
  std::u16string_view text_;
};

// Bytes as a code page reads them.
class PageText {
 public:
  PageText(const Tables& tables, std::string_view bytes, CodePage code_page)
      : characters_(CharactersOf(code_page)),
        classes_(tables.page_classes[static_cast<std::size_t>(code_page)].data()),
        bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  char16_t operator[](std::size_t i) const { return characters_[ByteAt(i)]; }
  CharacterClass ClassAt(std::size_t i) const { return classes_[ByteAt(i)]; }

 private:
  unsigned char ByteAt(std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

  const char16_t* characters_;
  const CharacterClass* classes_;
  std::string_view bytes_;
};

// Scores the run of letters text[begin, end) into reading, and stops once its
// cost reaches ceiling.
template <ReadableText Text>
void ReadRun(const Tables& tables, const Text& text, std::size_t begin, std::size_t end,
             int ceiling, TextReading& reading) {
  bool cyrillic = false, latin = false, other = false;
  int case_changes = 0, upper = 0;
  bool previous_upper = false;
  for (std::size_t i = begin; i < end; ++i) {
    const CharacterClass c = text.ClassAt(i);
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
  } else if (upper == 1 && text.ClassAt(begin).upper) {
    reading.cost += kCapitalisedCost;
  } else if (upper > 0) {
    reading.cost += kCaseChangeCost * (case_changes > 0 ? case_changes : 1);
    reading.case_changes += case_changes > 0 ? case_changes : 1;
  }
  if (int{cyrillic} + int{latin} + int{other} > 1 || other) {
    reading.cost += kMixedScriptCost * length;
    return;
  }
  // Every letter's cost adds to the run's, so that once the ceiling is
  // reached the rest of the run cannot bring it back below.
  int cost = 0;
  if (cyrillic) {
    constexpr std::size_t kBoundary = kCyrillicSymbols - 1;
    std::size_t first = kBoundary, second = kBoundary;
    for (std::size_t i = begin; i <= end; ++i) {
      const std::size_t next = i < end ? text.ClassAt(i).symbol : kBoundary;
      cost += tables.cyrillic[(first * kCyrillicSymbols + second) * kCyrillicSymbols + next];
      if (reading.cost + cost >= ceiling) break;
      first = second, second = next;
    }
    reading.cyrillic_evidence += kNoWordCost * (length + 1) - cost;
    reading.longest_cyrillic_word = std::max(reading.longest_cyrillic_word, length);
    reading.cyrillic_letters += length;
  } else {
    reading.latin_letters += length;
    constexpr std::size_t kBoundary = kLatinSymbols - 1;
    std::size_t previous = kBoundary;
    for (std::size_t i = begin; i <= end; ++i) {
      const std::size_t next = i < end ? text.ClassAt(i).symbol : kBoundary;
      cost += tables.latin[previous * kLatinSymbols + next];
      if (reading.cost + cost >= ceiling) break;
      previous = next;
    }
  }
  reading.cost += cost;
}

// Where character first stands in text[begin, end); end when nowhere.
template <ReadableText Text>
std::size_t Find(const Text& text, char16_t character, std::size_t begin, std::size_t end) {
  while (begin < end && text[begin] != character) ++begin;
  return begin;
}

// What the sign text[i] costs beyond its kind for where it stands: signs stand
// between words, one at a time. Before a letter, only an opening quote that
// the name closes again, or an apostrophe, is at home.
template <ReadableText Text>
int PlacementCost(const Text& text, std::size_t i) {
  const char16_t sign = text[i];
  int cost = 0;
  const bool after_letter = i > 0 && IsLetter(text.ClassAt(i - 1).kind);
  const bool before_letter = i + 1 < text.size() && IsLetter(text.ClassAt(i + 1).kind);
  if (i > 0 && text.ClassAt(i - 1).kind >= Kind::kTypedSign) cost += kSignAfterSignCost;
  if (sign == u'”' || sign == u'»') {
    // A closing quote the name never opened is some other character's reading.
    const char16_t opening = sign == u'”' ? u'“' : u'«';
    if (Find(text, opening, 0, i) == i) return cost + kSignInWordCost;
  }
  if (sign == u'’' || !before_letter) return cost;
  if (after_letter) return cost + kSignInWordCost;
  constexpr std::u16string_view kOpening = u"«„“‘";
  constexpr std::u16string_view kClosing = u"»“”’";
  const std::size_t opening = kOpening.find(sign);
  if (opening != std::u16string_view::npos &&
      Find(text, kClosing[opening], i + 1, text.size()) != text.size()) {
    return cost;
  }
  return cost + kSignInWordCost;
}

template <ReadableText Text>
TextReading Read(const Tables& tables, const Text& text, int ceiling) {
  TextReading reading;
  std::size_t run_begin = 0;
  bool in_run = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const Kind kind = i < text.size() ? text.ClassAt(i).kind : Kind::kNeutral;
    if (IsLetter(kind)) {
      if (!in_run) run_begin = i, in_run = true;
      continue;
    }
    if (in_run) {
      ReadRun(tables, text, run_begin, i, ceiling, reading);
      in_run = false;
      if (reading.cost >= ceiling) break;
    }
    if (kind >= Kind::kTypedSign) {
      const int placement = PlacementCost(text, i);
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

}  // namespace

TextReading ReadText(std::u16string_view text, int ceiling) {
  const Tables& tables = TheTables();
  return Read(tables, Utf16Text(tables, text), ceiling);
}

TextReading ReadBytes(std::string_view bytes, CodePage code_page, int ceiling) {
  const Tables& tables = TheTables();
  return Read(tables, PageText(tables, bytes, code_page), ceiling);
}

}  // namespace conversion
