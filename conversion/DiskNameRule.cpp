// Reading a name every way it may have reached the disk, and keeping the
// reading that reads clearly best.
#include "DiskNameRule.h"

#include <array>

#include "CodePages.h"
#include "NameMapping.h"
#include "NameModel.h"

namespace conversion {

namespace {

// Half bits a reading must gain over the name as it stands (a UTF-8 name) or
// over every reading of other text (a raw name), and the evidence its
// Cyrillic words must give that they are words at all: tuned on names made
// from the word lists, where no modern name may change.
constexpr int kMargin = 16;
constexpr int kMinEvidence = 12;

// The code pages through which tools read DOS bytes into UTF-8: Windows, and
// archivers, mtools and tools told the DOS was Russian.
constexpr std::array kDosReadings = {CodePage::kWindows1251, CodePage::kDos437,
                                     CodePage::kDos850, CodePage::kDos866};

// The code pages a raw name may be in, besides the two DOS ones.
constexpr std::array kRawReadings = {CodePage::kWindows1251, CodePage::kKoi8R,
                                     CodePage::kKoi8U,       CodePage::kIso8859_5,
                                     CodePage::kMacCyrillic, CodePage::kWindows1252,
                                     CodePage::kDos850};

struct Candidate {
  NameOrigin origin;
  std::u16string text;
  TextReading reading;
};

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

bool Persuades(const TextReading& reading) { return reading.cyrillic_evidence >= kMinEvidence; }

NameVerdict JudgeUtf8(std::string_view disk_name) {
  const std::optional<std::u16string> text = DecodeUtf8(disk_name);
  if (!text) return {};
  const TextReading as_it_stands = ReadText(*text);
  std::optional<Candidate> best;
  const auto consider = [&](NameOrigin origin, std::u16string candidate) {
    if (candidate == *text) return;
    const TextReading reading = ReadText(candidate);
    if (!best || reading.cost < best->reading.cost) {
      best = Candidate{origin, std::move(candidate), reading};
    }
  };
  for (const CodePage code_page : kDosReadings) {
    const std::optional<std::string> bytes = BytesOf(*text, code_page);
    if (!bytes) continue;
    consider(NameOrigin::kDosRead, AsBulgarianDos(*bytes));
    if (code_page != CodePage::kDos866) {
      consider(NameOrigin::kDosRussianRead, ReadThrough(*bytes, CodePage::kDos866));
    }
  }
  if (!best || !Persuades(best->reading) || as_it_stands.cost - best->reading.cost < kMargin) {
    return {};
  }
  return {best->origin, EncodeUtf8(best->text)};
}

NameVerdict JudgeRaw(std::string_view disk_name) {
  std::array<Candidate, 2 + kRawReadings.size()> candidates;
  std::size_t count = 0;
  const auto add = [&](NameOrigin origin, std::u16string text) {
    const TextReading reading = ReadText(text);
    candidates[count++] = Candidate{origin, std::move(text), reading};
  };
  add(NameOrigin::kDos, AsBulgarianDos(disk_name));
  add(NameOrigin::kDosRussian, ReadThrough(disk_name, CodePage::kDos866));
  for (const CodePage code_page : kRawReadings) {
    add(code_page == CodePage::kWindows1251 ? NameOrigin::kWindows : NameOrigin::kNone,
        ReadThrough(disk_name, code_page));
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < count; ++i) {
    if (candidates[i].reading.cost < candidates[best].reading.cost) best = i;
  }
  // Another text that reads nearly as well leaves the name in doubt; the same
  // text through another code page only confirms it.
  for (std::size_t i = 0; i < count; ++i) {
    if (candidates[i].text != candidates[best].text &&
        candidates[i].reading.cost - candidates[best].reading.cost < kMargin) {
      return {};
    }
  }
  const Candidate& winner = candidates[best];
  if (winner.origin == NameOrigin::kNone) return {};
  // A DOS name must read as words; a Windows name only better than the rest.
  if (winner.origin != NameOrigin::kWindows && !Persuades(winner.reading)) return {};
  return {winner.origin, EncodeUtf8(winner.text)};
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
