// Reading a name every way it may have reached the disk, and keeping the
// reading that reads clearly best: certain when it could hardly be chance,
// likely (for its folder to settle) when it could. Linux names are bytes,
// Windows names text with their bytes in the system's code page; both are
// judged here, the same way.
#include "DiskNameRule.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "CodePages.h"
#include "DosReadings.h"
#include "FolderEvidence.h"
#include "NameMapping.h"
#include "NameModel.h"

namespace conversion {

namespace {

// Half bits a reading must gain over the name as it stands (a UTF-8 name) or
// over every reading of other text (a raw name), and the evidence its
// Cyrillic words must give that they are words at all: tuned on names made
// from the word lists, where no modern name may change.
constexpr int kMargin = 16;
constexpr int kMinEvidence = 6;
// Words give the model this many half bits a letter or more, in one case or
// capitalised; letters of another script read as Cyrillic give far less, and
// change case inside words.
constexpr int kMinEvidencePerLetter = 3;
// Latin letters a name's extension may hold (docx), which are no words of it.
constexpr int kExtensionLetters = 4;
// Two readings of other words this close leave a UTF-8 name in doubt: ¥½¿
// is Эли through CP437 and юли through CP850.
constexpr int kDoubt = 12;

// The code pages through which tools read DOS bytes into UTF-8: Windows, and
// archivers, mtools and tools told the DOS was Russian.
constexpr std::array kDosReadings = {CodePage::kWindows1251, CodePage::kDos437, CodePage::kDos850,
                                     CodePage::kDos866};

// The code pages a raw name may be in, besides Windows-1251 and the two DOS ones.
constexpr std::array kOtherRawReadings = {CodePage::kKoi8R,       CodePage::kKoi8U,
                                          CodePage::kIso8859_5,   CodePage::kMacCyrillic,
                                          CodePage::kWindows1252, CodePage::kDos850};

// Whether a reading reads as Cyrillic words: enough evidence, and a word of
// three letters at least, since one or two letters read as a word by chance
// (»« is по through CP437).
bool Persuades(const TextReading& reading) {
  return reading.cyrillic_evidence >= kMinEvidence && reading.longest_cyrillic_word >= 3;
}

// What a character of a name is, as far as telling text from a DOS reading goes.
enum class Script { kAscii, kCyrillic, kLatin, kOther, kSign };

Script ScriptOf(char16_t c) {
  if (c < 0x80) return Script::kAscii;
  if (c >= 0x400 && c <= 0x52F) return Script::kCyrillic;
  if ((c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7)) return Script::kLatin;
  const bool other_letter =
      (c >= 0x386 && c <= 0x3FF && c != 0x387) ||  // Greek
      (c >= 0x5D0 && c <= 0x5EA) ||                // Hebrew
      (c >= 0x620 && c <= 0x64A) || (c >= 0x671 && c <= 0x6D3) ||  // Arabic
      (c >= 0xE01 && c <= 0xE3A) || (c >= 0xE40 && c <= 0xE4E) ||  // Thai
      (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
      (c >= 0xAC00 && c <= 0xD7A3) ||                              // Hangul
      (c >= 0x3041 && c <= 0x30FF && c != 0x30FB) ||               // kana
      (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF);  // CJK ideographs
  return other_letter ? Script::kOther : Script::kSign;
}

// How a text reads before any DOS reading is tried: nothing but letters of
// Cyrillic (of every language written in it) or of another script than Latin
// is text as it stands, a DOS reading of which would be chance; nothing but
// Latin letters may be either (ДОМ is äÄî through CP437, but ééà is French).
enum class Letters { kText, kLatinOnly, kOther };

Letters LettersOf(std::u16string_view text) {
  bool latin = false, cyrillic_or_other = false;
  for (const char16_t c : text) {
    switch (ScriptOf(c)) {
      case Script::kAscii:
        break;
      case Script::kLatin:
        latin = true;
        break;
      case Script::kCyrillic:
      case Script::kOther:
        cyrillic_or_other = true;
        break;
      case Script::kSign:
        return Letters::kOther;
    }
  }
  if (latin && cyrillic_or_other) return Letters::kOther;
  return latin ? Letters::kLatinOnly : Letters::kText;
}

// True when every character of text above ASCII is a letter of Bulgarian,
// Russian or Ukrainian: such bytes in Windows-1251, which a Russian DOS reading
// turns into р-я, are Cyrillic text already.
bool IsCyrillicText(std::string_view bytes, CodePage code_page) {
  return std::all_of(bytes.begin(), bytes.end(), [code_page](char byte) {
    const char16_t c = CharacterOf(code_page, static_cast<unsigned char>(byte));
    return c < 0x80 || IsCommonCyrillicLetter(c);
  });
}

// Whether a winning reading is sure alone, or only likely: a word of three
// letters at least with enough evidence, and not capitals alone in words of
// four letters at most, which every code page spells by chance (東京 in
// Shift-JIS is УМЛЮ in MIK), nor words of three letters at most beside Latin
// ones (»« is по through CP437, in a German name).
bool Certain(const TextReading& reading) {
  return Persuades(reading) && !(reading.capitals_only && reading.longest_cyrillic_word <= 4) &&
         !(reading.latin_letters > kExtensionLetters && reading.longest_cyrillic_word <= 3) &&
         reading.case_changes == 0;
}

// Certain, for a raw name: bytes of another script read as Cyrillic are
// letters, but rarely words.
bool CertainWords(const TextReading& reading) {
  return Certain(reading) &&
         reading.cyrillic_evidence >= kMinEvidencePerLetter * reading.cyrillic_letters;
}

// Likely enough to follow its folder: a word of two letters at least.
bool Likely(const TextReading& reading) { return reading.longest_cyrillic_word >= 2; }

// The DOS bytes a text may stand for, and the code page they were read
// through: nothing for the system's own (on Windows, the ANSI code page).
struct DosBytes {
  std::string_view bytes;
  std::optional<CodePage> read_through;
};

struct TextCandidate {
  NameOrigin origin;
  std::optional<CodePage> read_through;
  std::u16string text;
  TextReading reading;
  bool shared = false;  // read alike through CP437 and CP850
};

// What text is judged to be: its best reading, and where that rests on
// which of CP437 and CP850 read the DOS bytes, the other one's.
struct TextJudgement {
  TextCandidate best;
  bool certain = false;
  std::optional<TextCandidate> twin;
};

// Whether two code pages are CP437 and CP850, which read most DOS bytes alike.
bool AreTwins(std::optional<CodePage> a, std::optional<CodePage> b) {
  return (a == CodePage::kDos437 && b == CodePage::kDos850) ||
         (a == CodePage::kDos850 && b == CodePage::kDos437);
}

// The name of a code page, as the explanation gives it.
const char* NameOf(CodePage code_page) {
  switch (code_page) {
    case CodePage::kWindows1251: return "Windows-1251";
    case CodePage::kDos866: return "CP866";
    case CodePage::kDos437: return "CP437";
    case CodePage::kDos850: return "CP850";
    case CodePage::kKoi8R: return "KOI8-R";
    case CodePage::kKoi8U: return "KOI8-U";
    case CodePage::kIso8859_5: return "ISO-8859-5";
    case CodePage::kMacCyrillic: return "Mac Cyrillic";
    case CodePage::kWindows1252: return "Windows-1252";
  }
  return "";
}

// How a reading came about, as the explanation names it; read_through is
// nothing for the system's own code page.
std::string WayName(NameOrigin origin, std::optional<CodePage> read_through) {
  const std::string through =
      read_through ? std::string(" read through ") + NameOf(*read_through)
                   : std::string(", the name's bytes in the system's code page");
  switch (origin) {
    case NameOrigin::kDos: return "MIK (Bulgarian DOS) raw";
    case NameOrigin::kDosRussian: return "CP866 (Russian DOS) raw";
    case NameOrigin::kDosRead: return "MIK" + through;
    case NameOrigin::kDosRussianRead: return "CP866" + through;
    case NameOrigin::kWindows: return "Windows-1251 raw";
    case NameOrigin::kNone: break;
  }
  return std::string(NameOf(read_through.value_or(CodePage::kWindows1251))) + " raw";
}

void Note(Explanation* explanation, std::string way, std::u16string_view text,
          const TextReading& score) {
  if (explanation != nullptr) {
    explanation->readings.push_back({std::move(way), EncodeUtf8(text), score});
  }
}

void Say(Explanation* explanation, std::string outcome) {
  if (explanation != nullptr) explanation->outcome = std::move(outcome);
}

// Why a winning reading is only likely, in words.
std::string WhyNotCertain(const TextReading& reading) {
  if (reading.longest_cyrillic_word < 3) return "no word of three letters or more";
  if (reading.capitals_only && reading.longest_cyrillic_word <= 4) {
    return "capitals alone in a word of four letters or fewer";
  }
  if (reading.latin_letters > kExtensionLetters && reading.longest_cyrillic_word <= 3) {
    return "words of three letters at most beside Latin ones";
  }
  if (reading.case_changes > 0) return "the case changes inside a word";
  return "too little evidence that its letters are words";
}

// Judges text against the DOS readings of each of its byte forms.
std::optional<TextJudgement> JudgeTextReadings(std::u16string_view text,
                                               const std::vector<DosBytes>& forms,
                                               Explanation* explanation) {
  const Letters letters = LettersOf(text);
  if (letters == Letters::kText) {
    Say(explanation, "stays: its letters are Cyrillic, or of a script other than Latin: text");
    return std::nullopt;
  }
  const TextReading as_it_stands = ReadText(text);
  Note(explanation, "as it stands", text, as_it_stands);
  // Latin letters alone in the case words have read as Western words: ééà
  // stays, even among DOS names (ДОМ through CP437 is äÄî).
  if (letters == Letters::kLatinOnly && as_it_stands.case_changes == 0) {
    Say(explanation, "stays: Latin letters alone, in the case words have");
    return std::nullopt;
  }
  std::vector<TextCandidate> candidates;
  const auto consider = [&](NameOrigin origin, std::optional<CodePage> read_through,
                            std::u16string candidate) {
    if (candidate == text) return;
    for (TextCandidate& other : candidates) {
      if (other.text != candidate) continue;
      // CP437 and CP850 read these DOS bytes alike: the name says nothing of which.
      other.shared = other.shared || AreTwins(other.read_through, read_through);
      return;
    }
    const TextReading reading = ReadText(candidate);
    candidates.push_back({origin, read_through, std::move(candidate), reading, false});
  };
  for (const DosBytes& form : forms) {
    if (HasDosReading(form.bytes, DosLayout::kMik)) {
      consider(NameOrigin::kDosRead, form.read_through, DosText(form.bytes, DosLayout::kMik));
    }
    if (form.read_through != CodePage::kDos866 && HasDosReading(form.bytes, DosLayout::kCp866)) {
      consider(NameOrigin::kDosRussianRead, form.read_through,
               DosText(form.bytes, DosLayout::kCp866));
    }
  }
  if (candidates.empty()) {
    Say(explanation, "stays: no DOS reading, as a character is no DOS letter in any of them");
    return std::nullopt;
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TextCandidate& a, const TextCandidate& b) {
                     return a.reading.cost < b.reading.cost;
                   });
  for (const TextCandidate& candidate : candidates) {
    Note(explanation, WayName(candidate.origin, candidate.read_through), candidate.text,
         candidate.reading);
  }
  TextJudgement judgement{std::move(candidates[0]), false, std::nullopt};
  const TextCandidate& best = judgement.best;
  // The best reading of another text: the name as it stands, or a DOS one.
  int runner_up_cost = as_it_stands.cost;
  if (candidates.size() > 1) {
    TextCandidate& runner_up = candidates[1];
    runner_up_cost = std::min(runner_up_cost, runner_up.reading.cost);
    // CP437 and CP850 read the same DOS bytes as two texts: the names of the
    // folder tell which.
    if (AreTwins(best.read_through, runner_up.read_through) &&
        runner_up.reading.cost - best.reading.cost < 2 * kMargin &&
        as_it_stands.cost - runner_up.reading.cost >= kMargin / 2) {
      judgement.twin = std::move(runner_up);
      runner_up_cost = as_it_stands.cost;
      for (std::size_t i = 2; i < candidates.size(); ++i) {
        if (!AreTwins(best.read_through, candidates[i].read_through)) {
          runner_up_cost = std::min(runner_up_cost, candidates[i].reading.cost);
        }
      }
    }
  }
  const int gain = as_it_stands.cost - best.reading.cost;
  if (gain < kMargin / 2) {
    Say(explanation, "stays: no reading reads clearly better than the name as it stands");
    return std::nullopt;
  }
  if (runner_up_cost - best.reading.cost < kDoubt) {
    Say(explanation, "stays: another text reads almost as well as the best reading");
    return std::nullopt;
  }
  judgement.certain = !judgement.twin && letters != Letters::kLatinOnly && gain >= kMargin &&
                      CertainWords(best.reading);
  if (!judgement.certain && !Likely(best.reading)) {
    Say(explanation, "stays: no word of two letters or more");
    return std::nullopt;
  }
  if (explanation != nullptr) {
    const std::string words = EncodeUtf8(best.text);
    if (judgement.certain) {
      Say(explanation, "becomes " + words + ": it reads clearly best, and as words");
    } else {
      const std::string why =
          judgement.twin ? "CP437 and CP850 read it as two texts, " + words + " or " +
                               EncodeUtf8(judgement.twin->text)
          : letters == Letters::kLatinOnly ? std::string("Latin letters alone as it stands")
          : gain < kMargin ? std::string("it reads better by less than 8 bits")
                           : WhyNotCertain(best.reading);
      Say(explanation, "may be " + words + ", not certain (" + why +
                           "): it changes only where its folder's other names settle it");
    }
  }
  return judgement;
}

NameVerdict JudgeUtf8(std::string_view disk_name, Explanation* explanation) {
  const std::optional<std::u16string> text = DecodeUtf8(disk_name);
  if (!text) {
    Say(explanation, "stays: a character beyond the code pages' reach");
    return {};
  }
  std::array<std::string, kDosReadings.size()> bytes;
  std::vector<DosBytes> forms;
  for (std::size_t i = 0; i < kDosReadings.size(); ++i) {
    std::optional<std::string> form = BytesOf(*text, kDosReadings[i]);
    if (!form) continue;
    bytes[i] = std::move(*form);
    forms.push_back({bytes[i], kDosReadings[i]});
  }
  std::optional<TextJudgement> judgement = JudgeTextReadings(*text, forms, explanation);
  if (!judgement) return {};
  NameVerdict verdict{judgement->best.origin, EncodeUtf8(judgement->best.text), judgement->certain,
                      *judgement->best.read_through, judgement->best.shared, std::nullopt};
  if (judgement->twin) {
    verdict.twin = NameVerdict::Twin{judgement->twin->origin, *judgement->twin->read_through,
                                     EncodeUtf8(judgement->twin->text)};
  }
  return verdict;
}

// Room for size elements made from a name: on the stack for any name a Linux
// folder holds, on the heap for a longer text.
template <typename T>
class NameBuffer {
 public:
  explicit NameBuffer(std::size_t size) : size_(size) {
    if (size_ > kLongestName) heap_.resize(size_);
  }

  T* data() { return size_ > kLongestName ? heap_.data() : local_.data(); }

 private:
  static constexpr std::size_t kLongestName = 255;
  std::size_t size_;
  std::array<T, kLongestName> local_;
  std::vector<T> heap_;
};

// Whether every run of bytes above ASCII of odd length ends in an ASCII sign
// or letter but the underscore, and one does: the trail byte of a
// double-byte character in Shift-JIS, GBK or Big5 (表 is 0x95 0x5C), where a
// Cyrillic word of odd length ends in a space or a dot as often.
bool MayBeAsciiTrailed(std::string_view bytes) {
  std::size_t high_run = 0;
  bool trailed = false;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    const auto value = i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
    if (value >= 0x80) {
      ++high_run;
      continue;
    }
    if (high_run % 2 == 1) {
      if (value < 0x40 || value > 0x7E || value == '_') return false;
      trailed = true;
    }
    high_run = 0;
  }
  return trailed;
}

// Whether raw bytes read as well as letters of a script the model does not
// know, where a Cyrillic reading of them is as likely chance: Hebrew in
// Windows-1255 (letters at 0xE0-0xFA, the five final forms only at a word's
// end); Greek in Windows-1253 (capitals at 0xC1-0xDB, none after a small
// letter, small letters at 0xDC-0xFE but the rare ΰ, the final sigma 0xF2
// only at a word's end, and a word of four small letters or more accented
// once); or a
// double-byte code page of East Asia (EUC-KR, EUC-JP, GB2312: every byte
// above ASCII in pairs of 0xA1-0xFE) where the pairs are two at most, or all
// of one row (their Cyrillic, kana or box drawing): longer Cyrillic words
// are not made of ideographs by chance.
bool MayBeOtherScript(std::string_view bytes) {
  const auto at = [&](std::size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
  };
  bool hebrew = true, greek = true, east_asian = true;
  int small_letters = 0, accents = 0;  // of the word so far
  std::size_t high_run = 0, high_bytes = 0;
  bool one_row = true;
  unsigned char row = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    const unsigned char value = at(i);
    if (value < 0x80) {
      east_asian = east_asian && high_run % 2 == 0;
      greek = greek && (small_letters < 4 || accents == 1);
      high_run = 0;
      small_letters = accents = 0;
      continue;
    }
    ++high_run;
    ++high_bytes;
    const bool next_high = at(i + 1) >= 0x80;
    east_asian = east_asian && value >= 0xA1 && value <= 0xFE;
    if (high_run % 2 == 1) {
      one_row = one_row && (row == 0 || row == value);
      row = value;
    }
    const bool hebrew_final =
        value == 0xEA || value == 0xED || value == 0xEF || value == 0xF3 || value == 0xF5;
    hebrew = hebrew && value >= 0xE0 && value <= 0xFA && !(hebrew_final && next_high);
    const bool greek_capital = value >= 0xC1 && value <= 0xDB && value != 0xD2;
    const bool greek_small = value >= 0xDC && value <= 0xFE && value != 0xE0;
    const bool accented = (value >= 0xDC && value <= 0xDF) || value >= 0xFC;
    greek = greek && (greek_capital || greek_small) && !(greek_capital && small_letters > 0) &&
            !(value == 0xF2 && next_high);
    small_letters += greek_small;
    accents += accented;
  }
  return hebrew || greek || (east_asian && (high_bytes <= 4 || one_row)) ||
         MayBeAsciiTrailed(bytes);
}

// Whether every byte above ASCII is a small letter in Windows-1251 and so a
// capital in KOI8: НДС in KOI8-R is оду in Windows-1251.
bool MayBeKoi8Capitals(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value < 0x80 || value >= 0xE0;
  });
}

// Whether every letter another reading makes of a sign of text is made of a
// dash standing alone between spaces: Mac Cyrillic reads Windows-1251's dashes
// as Ц and Ч, letters that are no word alone.
template <typename CharacterAt>
bool OnlyLoneDashesRead(std::u16string_view text, CharacterAt other_at) {
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t other = other_at(i);
    if (other == text[i] || !IsCommonCyrillicLetter(other) || IsCommonCyrillicLetter(text[i])) {
      continue;
    }
    const bool dash = text[i] == u'\u2013' || text[i] == u'\u2014';
    const bool alone = i > 0 && text[i - 1] == u' ' && i + 1 < text.size() && text[i + 1] == u' ';
    if (!dash || !alone) return false;
    any = true;
  }
  return any;
}

NameVerdict JudgeRaw(std::string_view disk_name, Explanation* explanation) {
  const std::size_t length = disk_name.size();
  NameBuffer<char> converted(length);  // the byte rule's, for the Bulgarian DOS reading
  // Each reading is of bytes through a code page, one character a byte, read
  // where it lies: only the winner's text is ever written out.
  struct RawCandidate {
    NameOrigin origin;
    std::string_view bytes;
    CodePage code_page;
    TextReading reading;

    char16_t CharacterAt(std::size_t i) const {
      return CharacterOf(code_page, static_cast<unsigned char>(bytes[i]));
    }
  };
  std::array<RawCandidate, 3 + kOtherRawReadings.size()> candidates;
  std::size_t count = 0;
  const auto add = [&](NameOrigin origin, std::string_view bytes, CodePage code_page) {
    candidates[count++] = RawCandidate{origin, bytes, code_page, {}};
  };
  add(NameOrigin::kWindows, disk_name, CodePage::kWindows1251);
  if (HasDosReading(disk_name, DosLayout::kMik)) {
    ConvertInto(disk_name, converted.data());
    add(NameOrigin::kDos, std::string_view(converted.data(), length), CodePage::kWindows1251);
  }
  if (HasDosReading(disk_name, DosLayout::kCp866)) add(NameOrigin::kDosRussian, disk_name, CodePage::kDos866);
  for (const CodePage code_page : kOtherRawReadings) {
    add(NameOrigin::kNone, disk_name, code_page);
  }

  // A reading that costs this much more than the cheapest so far can neither
  // win nor come close enough to the winner to leave it in doubt (the widest
  // margin asked for below), so it is read no further than that. The DOS
  // readings go first, then the Windows one: where either is the name, the
  // other readings are soon known to be worse.
  int ceiling = std::numeric_limits<int>::max();
  const auto score = [&](RawCandidate& candidate) {
    candidate.reading = ReadBytes(candidate.bytes, candidate.code_page, ceiling);
    if (candidate.reading.cost < ceiling - 2 * kMargin) {
      ceiling = candidate.reading.cost + 2 * kMargin;
    }
  };
  std::size_t first_other = 1;
  while (first_other < count && candidates[first_other].origin != NameOrigin::kNone) {
    score(candidates[first_other++]);
  }
  score(candidates[0]);
  for (std::size_t i = first_other; i < count; ++i) score(candidates[i]);
  std::size_t best = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (candidates[i].reading.cost < candidates[best].reading.cost) best = i;
  }
  if (explanation != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      Note(explanation, WayName(candidates[i].origin, candidates[i].code_page),
           ReadThrough(candidates[i].bytes, candidates[i].code_page), candidates[i].reading);
    }
    Say(explanation, "stays: bytes that are not UTF-8, and no reading of them reads as words");
  }
  const RawCandidate& winner = candidates[best];
  if (winner.origin == NameOrigin::kNone || !Likely(winner.reading)) return {};
  NameBuffer<char16_t> text(length);
  ReadInto(winner.bytes, winner.code_page, text.data());
  const std::u16string_view winner_text(text.data(), length);
  if (winner.origin == NameOrigin::kWindows) {
    // Mac Cyrillic reads Windows-1251's signs as capitals: a Windows reading
    // that rests on them is left.
    if (winner.reading.misplaced_signs > 0) {
      Say(explanation, "stays: its Windows-1251 reading holds a sign inside a word");
      return {};
    }
    // 0x98 is undefined in Windows-1251: such a name has no text to keep.
    if (winner_text.find(u'\u0098') != std::u16string_view::npos) {
      Say(explanation, "stays: the byte 0x98 has no character in Windows-1251");
      return {};
    }
  } else if (IsCyrillicText(disk_name, CodePage::kWindows1251)) {
    // Letters А-я in Windows-1251, which a Russian DOS reading turns into р-я.
    Say(explanation, "stays: its bytes are Windows-1251 letters, which the DOS reading moves");
    return {};
  }
  // Another text that reads nearly as well leaves the name in doubt; the same
  // text through another code page only confirms it. Windows-1251 shares its
  // letters with KOI8 (in other places, case swapped) and Mac Cyrillic (whose
  // capitals are its signs): its reading must win by far.
  const auto reads_as_winner = [&](const RawCandidate& candidate) {
    for (std::size_t i = 0; i < winner_text.size(); ++i) {
      if (candidate.CharacterAt(i) != winner_text[i]) return false;
    }
    return true;
  };
  // A reading that differs only by a sign glued to the end of a word where
  // the winner reads its last letter (¤ for Windows-1251's я in Mac
  // Cyrillic: им¤ for имя) is the winner's words with a sign out of place.
  const auto signs_for_last_letters = [&](const RawCandidate& candidate) {
    bool any = false;
    for (std::size_t i = 0; i < winner_text.size(); ++i) {
      const char16_t other = candidate.CharacterAt(i);
      if (other == winner_text[i]) continue;
      const bool ends_word = i + 1 == winner_text.size() ||
                             !IsCommonCyrillicLetter(winner_text[i + 1]);
      const bool glued = i > 0 && IsCommonCyrillicLetter(candidate.CharacterAt(i - 1)) && ends_word;
      if (!IsCommonCyrillicLetter(winner_text[i]) || ScriptOf(other) != Script::kSign || !glued) {
        return false;
      }
      any = true;
    }
    return any;
  };
  bool dash_doubt = false;  // only a lone dash read as a letter keeps another text close
  for (std::size_t i = 0; i < count; ++i) {
    if (reads_as_winner(candidates[i]) || signs_for_last_letters(candidates[i])) continue;
    // A reading with a sign for one of the winner's letters elsewhere is
    // another text only by that sign: the usual margin holds.
    const bool far =
        candidates[i].reading.cyrillic_letters >= winner.reading.cyrillic_letters &&
        (winner.origin == NameOrigin::kWindows || candidates[i].reading.longest_cyrillic_word >= 3);
    // One that reads letters where the winner reads signs (Mac Cyrillic's
    // capitals are Windows-1251's signs) must lose by farther still. Where
    // those letters are only a dash alone between spaces, Ц or Ч as Mac
    // Cyrillic reads it, they rarely are letters: within that margin the
    // winner is likely, for its folder to settle (вариант Ч 2 is a Mac name).
    const bool more_letters =
        candidates[i].reading.cyrillic_letters > winner.reading.cyrillic_letters;
    const int margin = more_letters ? 3 * kMargin : far ? 2 * kMargin : kMargin;
    const int lead = candidates[i].reading.cost - winner.reading.cost;
    if (lead >= margin) continue;
    const auto other_at = [&](std::size_t at) { return candidates[i].CharacterAt(at); };
    if (more_letters && lead >= 2 * kMargin && OnlyLoneDashesRead(winner_text, other_at)) {
      dash_doubt = true;
      continue;
    }
    Say(explanation, "stays: its " + WayName(candidates[i].origin, candidates[i].code_page) +
                         " reading is other text that reads nearly as well");
    return {};
  }
  // KOI8 reads Windows-1251's capitals as small letters and its small
  // letters as capitals: capitals alone, and short words of small letters,
  // may be either.
  const bool koi8_doubt =
      winner.origin == NameOrigin::kWindows &&
      (winner.reading.capitals_only ||
       (winner.reading.longest_cyrillic_word <= 4 && MayBeKoi8Capitals(disk_name)));
  const bool other_script = MayBeOtherScript(disk_name);
  const bool certain = CertainWords(winner.reading) && !other_script && !koi8_doubt && !dash_doubt;
  std::string words = EncodeUtf8(winner_text);
  if (explanation != nullptr) {
    const std::string why =
        !CertainWords(winner.reading) ? WhyNotCertain(winner.reading)
        : other_script ? "its bytes read as well as Hebrew, Greek or an East Asian code page"
        : koi8_doubt   ? "KOI8 reads the same bytes in the other case"
                       : "Mac Cyrillic reads its lone dash as a letter";
    Say(explanation, certain ? "becomes " + words + ": it reads clearly best, and as words"
                             : "may be " + words + ", not certain (" + why +
                                   "): it changes only where its folder's other names settle it");
  }
  return {winner.origin, std::move(words), certain, CodePage::kWindows1251, false, std::nullopt};
}

bool IsAscii(std::string_view name) {
  for (const char byte : name) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

}  // namespace

NameVerdict JudgeName(std::string_view disk_name, Explanation* explanation) {
  if (IsAscii(disk_name)) {
    Say(explanation, "stays: plain ASCII reads the same every way");
    return {};
  }
  return IsValidUtf8(disk_name) ? JudgeUtf8(disk_name, explanation)
                                : JudgeRaw(disk_name, explanation);
}

std::string ExplanationText(const Explanation& explanation) {
  std::string text;
  for (const Explanation::Reading& reading : explanation.readings) {
    text += "  " + reading.way + ": " + reading.text + "  (cost " +
            std::to_string(reading.score.cost) + ", word evidence " +
            std::to_string(reading.score.cyrillic_evidence) + ")\n";
  }
  text += "  " + explanation.outcome + "\n";
  return text;
}

std::string DiskNameRule::Explain(std::string_view disk_name) const {
  Explanation explanation;
  JudgeName(disk_name, &explanation);
  return ExplanationText(explanation);
}

TextVerdict JudgeText(std::u16string_view text, std::string_view dos_bytes,
                      Explanation* explanation) {
  if (dos_bytes.empty()) {
    Say(explanation, "stays: it has no bytes in the system's code page, so no DOS reading");
    return {};
  }
  std::optional<TextJudgement> judgement =
      JudgeTextReadings(text, {DosBytes{dos_bytes, std::nullopt}}, explanation);
  if (!judgement) return {};
  return {judgement->best.origin, std::move(judgement->best.text), judgement->certain};
}

// The way a name reached the disk, as folder evidence counts it: its origin,
// and the code page its DOS bytes were read through.
std::uint8_t WayOf(const NameVerdict& verdict) {
  return MakeWay(static_cast<int>(verdict.origin),
                 verdict.read_through_twins ? kTwinsWay : static_cast<int>(verdict.read_through));
}

NameChoice DiskNameRule::Choose(std::string_view disk_name) const {
  if (IsAscii(disk_name)) return {};
  NameVerdict verdict = JudgeName(disk_name);
  if (verdict.origin == NameOrigin::kNone) {
    NameChoice choice = NameChoice::Stays(Evidence::kAgainst);
    choice.unreadable = !IsValidUtf8(disk_name);
    return choice;
  }
  const std::uint8_t way = WayOf(verdict);
  NameChoice choice = NameChoice::Renamed(
      std::move(verdict.new_name), verdict.certain ? Evidence::kCertain : Evidence::kLikely, way);
  choice.windows_text = verdict.origin == NameOrigin::kWindows;
  if (verdict.twin) {
    choice.twin_name = std::move(verdict.twin->new_name);
    choice.twin_way =
        MakeWay(static_cast<int>(verdict.twin->origin), static_cast<int>(verdict.twin->read_through));
  }
  return choice;
}

std::optional<std::string> DiskNameRule::NewName(std::string_view disk_name) const {
  NameVerdict verdict = JudgeName(disk_name);
  if (verdict.origin == NameOrigin::kNone || !verdict.certain) return std::nullopt;
  return std::move(verdict.new_name);
}

}  // namespace conversion
