// Reading a name every way it may have reached the disk, and keeping the
// reading that reads clearly best.
#include "DiskNameRule.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "CodePages.h"
#include "NameMapping.h"
#include "NameModel.h"

namespace conversion {

namespace {

using namespace std::string_view_literals;

// Half bits a reading must gain over the name as it stands (a UTF-8 name) or
// over every reading of other text (a raw name), and the evidence its
// Cyrillic words must give that they are words at all: tuned on names made
// from the word lists, where no modern name may change.
constexpr int kMargin = 16;
constexpr int kMinEvidence = 6;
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

struct Candidate {
  NameOrigin origin;
  std::u16string text;
  TextReading reading;
};

// Whether bytes can be a DOS name: every byte above ASCII a letter. MIK keeps
// its letters in 0x80-0xBF; CP866 keeps А-п in 0x80-0xAF, р-я in 0xE0-0xEF
// and Ё, ё, Є, є, Ї, ї, Ў, ў after them. Their other bytes draw boxes.
bool AllLetters(std::string_view bytes, bool russian) {
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x80) continue;
    const bool letter = russian ? value <= 0xAF || (value >= 0xE0 && value <= 0xF7) : value <= 0xBF;
    if (!letter) return false;
  }
  return true;
}

// The Bulgarian DOS reading of bytes: the byte rule, then Windows-1251.
std::u16string AsBulgarianDos(std::string_view bytes) {
  return ReadThrough(ConvertName(bytes), CodePage::kWindows1251);
}

// The bytes text was read from through code_page; nothing when a character
// has no byte there.
std::optional<std::string> BytesOf(std::u16string_view text, CodePage code_page) {
  std::string bytes(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::optional<unsigned char> byte = ByteOf(code_page, text[i]);
    if (!byte) return std::nullopt;
    bytes[i] = static_cast<char>(*byte);
  }
  return bytes;
}

// Whether a reading reads as Cyrillic words: enough evidence, and a word of
// three letters at least, since one or two letters read as a word by chance
// (»« is по through CP437).
bool Persuades(const TextReading& reading) {
  return reading.cyrillic_evidence >= kMinEvidence && reading.longest_cyrillic_word >= 3;
}

// ASCII, or a letter of Bulgarian, Russian or Ukrainian.
bool IsCyrillicCharacter(char16_t character) {
  return character < 0x80 || (character >= u'А' && character <= u'я') ||
         u"ЁёІіЇїЄєҐґ"sv.find(character) != std::u16string_view::npos;
}

// True when every character of text above ASCII is a letter of Bulgarian,
// Russian or Ukrainian: such a name already reads as Cyrillic text, and the
// one DOS reading that gives such letters (Russian DOS bytes through
// Windows-1251, where р-я turn into а-п) is never more certain than that.
bool IsCyrillicText(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), IsCyrillicCharacter);
}

// The same of the text bytes stand for in code_page.
bool IsCyrillicText(std::string_view bytes, CodePage code_page) {
  return std::all_of(bytes.begin(), bytes.end(), [code_page](char byte) {
    return IsCyrillicCharacter(CharacterOf(code_page, static_cast<unsigned char>(byte)));
  });
}

NameVerdict JudgeUtf8(std::string_view disk_name) {
  const std::optional<std::u16string> text = DecodeUtf8(disk_name);
  if (!text || IsCyrillicText(*text)) return {};
  const TextReading as_it_stands = ReadText(*text);
  std::optional<Candidate> best;
  int runner_up_cost = as_it_stands.cost;  // of the best reading of another text
  const auto consider = [&](NameOrigin origin, std::u16string candidate) {
    if (candidate == *text || (best && candidate == best->text)) return;
    const TextReading reading = ReadText(candidate);
    if (!best || reading.cost < best->reading.cost) {
      if (best) runner_up_cost = std::min(runner_up_cost, best->reading.cost);
      best = Candidate{origin, std::move(candidate), reading};
    } else {
      runner_up_cost = std::min(runner_up_cost, reading.cost);
    }
  };
  for (const CodePage code_page : kDosReadings) {
    const std::optional<std::string> bytes = BytesOf(*text, code_page);
    if (!bytes) continue;
    if (AllLetters(*bytes, false)) consider(NameOrigin::kDosRead, AsBulgarianDos(*bytes));
    if (code_page != CodePage::kDos866 && AllLetters(*bytes, true)) {
      consider(NameOrigin::kDosRussianRead, ReadThrough(*bytes, CodePage::kDos866));
    }
  }
  if (!best || !Persuades(best->reading) || as_it_stands.cost - best->reading.cost < kMargin ||
      runner_up_cost - best->reading.cost < kDoubt) {
    return {};
  }
  return {best->origin, EncodeUtf8(best->text)};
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

NameVerdict JudgeRaw(std::string_view disk_name) {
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
  if (AllLetters(disk_name, false)) {
    ConvertInto(disk_name, converted.data());
    add(NameOrigin::kDos, std::string_view(converted.data(), length), CodePage::kWindows1251);
  }
  if (AllLetters(disk_name, true)) add(NameOrigin::kDosRussian, disk_name, CodePage::kDos866);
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
  const RawCandidate& winner = candidates[best];
  if (winner.origin == NameOrigin::kNone || !Persuades(winner.reading)) return {};
  NameBuffer<char16_t> text(length);
  ReadInto(winner.bytes, winner.code_page, text.data());
  const std::u16string_view winner_text(text.data(), length);
  if (winner.origin == NameOrigin::kWindows) {
    // KOI8 reads Windows-1251's capitals as small letters, and Mac Cyrillic
    // its signs as capitals: a Windows reading that rests on either is left.
    if (winner.reading.capitals_only || winner.reading.misplaced_signs > 0) return {};
    // 0x98 is undefined in Windows-1251: such a name has no text to keep.
    if (winner_text.find(u'\u0098') != std::u16string_view::npos) return {};
  } else if (IsCyrillicText(disk_name, CodePage::kWindows1251)) {
    // Letters А-я in Windows-1251, which a Russian DOS reading turns into р-я.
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
  for (std::size_t i = 0; i < count; ++i) {
    if (reads_as_winner(candidates[i])) continue;
    const bool far =
        winner.origin == NameOrigin::kWindows || candidates[i].reading.longest_cyrillic_word >= 3;
    const int margin = far ? 2 * kMargin : kMargin;
    if (candidates[i].reading.cost - winner.reading.cost < margin) return {};
  }
  return {winner.origin, EncodeUtf8(winner_text)};
}

bool IsAscii(std::string_view name) {
  for (const char byte : name) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

}  // namespace

NameVerdict JudgeName(std::string_view disk_name) {
  if (IsAscii(disk_name)) return {};
  return IsValidUtf8(disk_name) ? JudgeUtf8(disk_name) : JudgeRaw(disk_name);
}

std::optional<std::string> DiskNameRule::NewName(std::string_view disk_name) const {
  NameVerdict verdict = JudgeName(disk_name);
  if (verdict.origin == NameOrigin::kNone) return std::nullopt;
  return std::move(verdict.new_name);
}

}  // namespace conversion
