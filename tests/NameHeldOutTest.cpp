// The disk-name rule judged on text its model never saw: phrases from the
// translations Debian installs (iso-codes' names of countries, regions,
// languages and currencies, and the messages of coreutils, apt, dpkg and other
// base tools), in Bulgarian, Russian, Ukrainian and six Western languages.
// Each phrase becomes file names of every kind; prints how each kind fared,
// and fails on any modern name renamed or any name of another code page
// garbled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodePages.h"
#include "DiskNameRule.h"
#include "NameTable.h"
#include "Phrases.h"

namespace conversion {
namespace {

using testing_support::Encoded;

const char* const kCyrillicLanguages[] = {"bg", "ru", "uk"};
const char* const kWesternLanguages[] = {"de", "fr", "es", "it", "pt", "pl"};
const char* const kCatalogs[] = {"iso_3166-1", "iso_3166-2", "iso_3166-3", "iso_4217", "iso_639-2",
                                 "iso_639-3", "iso_15924",  "coreutils",  "apt",      "dpkg",
                                 "findutils", "diffutils",  "grep",       "sed",      "tar"};

// The phrases of one language, each once.
std::vector<std::string> Phrases(const char* language) {
  return testing_support::Phrases(language, kCatalogs);
}

// The ways a modern name holds a phrase: the signs people type around it.
const char* const kModernPatterns[] = {
    "%.txt",       "«%».doc",       "№ 5 – %.pdf", "% ©.txt",      "%’s copy.txt",
    "§ 2 %.odt",   "%, 13°–61°.pdf", "“%”.txt",    "%… (2).docx",  "№№ 1-10 %.doc",
    "„%“.txt",     "% ™ ®.txt",     "% € 20.xls",  "% ± 5%.csv",   "— %.rtf",
};

using testing_support::Encode;
using testing_support::Fill;

// How one kind of name fared.
struct Tally {
  int names = 0;
  int right = 0;                    // became what it should
  int left = 0;                     // stayed as it was
  std::vector<std::string> wrong;   // became something else: harm
  std::map<std::string, int> left_why;
};

// Why a DOS name was left: what its words are like.
std::string WhyLeft(const std::string& phrase) {
  const std::u16string text = *DecodeUtf8(phrase);
  int letters = 0, upper = 0;
  bool glued = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool cyrillic = c >= 0x400 && c <= 0x4FF;
    const bool latin = (c | 0x20) >= u'a' && (c | 0x20) <= u'z';
    letters += cyrillic;
    upper += cyrillic && c <= 0x42F;
    if (cyrillic && i > 0 && ((text[i - 1] | 0x20) >= u'a' && (text[i - 1] | 0x20) <= u'z')) glued = true;
    if (latin && i > 0 && text[i - 1] >= 0x400 && text[i - 1] <= 0x4FF) glued = true;
  }
  if (glued) return "Cyrillic glued to Latin letters";
  if (letters <= 1) return "a single letter";
  if (upper == letters) return "capitals only (acronyms)";
  if (letters <= 4) return "2-4 letters";
  return "longer words";
}

class HeldOutNames : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* language : kCyrillicLanguages) phrases_[language] = Phrases(language);
    for (const char* language : kWesternLanguages) phrases_[language] = Phrases(language);
  }

  // Judges on_disk, made of phrase: right when the rule leaves it as one of
  // rights (on_disk among them where staying is right), left when it stays
  // otherwise, wrong when it becomes anything else.
  static void Judge(Tally& tally, const std::string& on_disk,
                    std::initializer_list<std::string> rights, const std::string& phrase = {}) {
    static const DiskNameRule rule;
    ++tally.names;
    const std::string after = rule.NewName(on_disk).value_or(on_disk);
    if (std::find(rights.begin(), rights.end(), after) != rights.end()) {
      ++tally.right;
    } else if (after == on_disk) {
      ++tally.left;
      ++tally.left_why[WhyLeft(phrase)];
    } else {
      tally.wrong.push_back(on_disk + " -> " + after);
    }
  }

  static void Print(const std::string& kind, const Tally& tally) {
    std::cout << kind << ": " << tally.names << " names, " << tally.right << " right, "
              << tally.left << " left, " << tally.wrong.size() << " wrong\n";
    for (const auto& [why, count] : tally.left_why) std::cout << "    left, " << why << ": " << count << '\n';
    for (std::size_t i = 0; i < tally.wrong.size() && i < 10; ++i) {
      std::cout << "    wrong: " << tally.wrong[i] << '\n';
    }
  }

  static std::map<std::string, std::vector<std::string>> phrases_;
};

std::map<std::string, std::vector<std::string>> HeldOutNames::phrases_;

TEST_F(HeldOutNames, TheSourceIsInstalled) {
  for (const auto& [language, phrases] : phrases_) {
    std::cout << language << ": " << phrases.size() << " phrases\n";
    EXPECT_GT(phrases.size(), 500u) << language << ": the test setup installs iso-codes";
  }
}

TEST_F(HeldOutNames, NoModernNameIsRenamed) {
  Tally tally;
  std::size_t i = 0;
  for (const auto& [language, phrases] : phrases_) {
    for (const std::string& phrase : phrases) {
      const std::string name = Fill(kModernPatterns[i++ % std::size(kModernPatterns)], phrase);
      Judge(tally, name, {name});
    }
  }
  Print("modern names", tally);
  EXPECT_EQ(tally.wrong.size(), 0u);
}

TEST_F(HeldOutNames, NoNameOfAnotherCodePageIsGarbled) {
  const std::pair<const char*, const char*> kinds[] = {
      {"ru", "KOI8-R"}, {"uk", "KOI8-U"},     {"bg", "ISO-8859-5"}, {"ru", "MAC-CYRILLIC"},
      {"de", "LATIN1"}, {"fr", "LATIN1"},     {"es", "CP1252"},     {"it", "CP850"},
      {"pt", "CP850"},  {"pl", "ISO-8859-2"},
  };
  for (const auto& [language, encoding] : kinds) {
    Tally tally;
    for (const std::string& phrase : phrases_[language]) {
      const std::optional<std::string> raw = Encode(phrase + ".txt", encoding);
      if (!raw || IsValidUtf8(*raw)) continue;
      // Staying is right; so is the phrase's exact UTF-8, where it is certain.
      Judge(tally, *raw, {*raw, phrase + ".txt"});
    }
    Print(std::string(language) + " in " + encoding, tally);
    EXPECT_EQ(tally.wrong.size(), 0u);
  }
}

// DOS names: Bulgarian (MIK) and Russian (CP866) phrases, raw and in every
// reading tools give them, and raw Windows-1251.
TEST_F(HeldOutNames, DosAndWindowsNamesBecomeTheirText) {
  struct Kind {
    const char* dos;           // the DOS code page, or CP1251 for a raw Windows name
    const char* read_through;  // nothing: raw bytes
  };
  const Kind kinds[] = {
      {"MIK", nullptr},     {"MIK", "CP1251"},    {"MIK", "CP437"}, {"MIK", "CP850"},
      {"MIK", "CP866"},     {"CP866", nullptr},   {"CP866", "CP437"}, {"CP866", "CP850"},
      {"CP866", "CP1251"},  {"CP1251", nullptr},
  };
  for (const Kind& kind : kinds) {
    Tally tally;
    for (const char* language : kCyrillicLanguages) {
      if (std::strcmp(kind.dos, "CP866") == 0 && std::strcmp(language, "ru") != 0) continue;
      for (const std::string& phrase : phrases_[language]) {
        const std::string name = phrase + ".txt";
        const std::optional<std::string> on_disk =
            testing_support::OnDisk(name, kind.dos, kind.read_through);
        if (on_disk) Judge(tally, *on_disk, {name}, phrase);
      }
    }
    Print(std::string(kind.dos) + (kind.read_through ? std::string(" read as ") + kind.read_through
                                                      : std::string(" raw")),
          tally);
    // Left is a smaller fault than wrong: most convert, almost none wrongly.
    EXPECT_GT(tally.right, tally.names * 3 / 4);
    EXPECT_LE(tally.wrong.size() * 1000, static_cast<std::size_t>(tally.names));
  }
}

}  // namespace
}  // namespace conversion
