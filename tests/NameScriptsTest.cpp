// The naming decision judged on text no other test reads and no rule was
// tuned on: the messages of GLib, GTK, the keyboard layouts, MIME types and
// glibc, in every script Debian translates them into. Each phrase becomes
// names of every kind, on Linux (bytes) and on Windows under the ANSI code
// pages 1251, 1252, 932, 936 and 949 (text, and its bytes in that code page).
// Prints how each kind fared; fails on any name already right that is
// renamed to something else, and when too few DOS names convert alone.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodePages.h"
#include "DiskNameRule.h"
#include "FolderEvidence.h"
#include "NameTable.h"
#include "Phrases.h"

namespace conversion {
namespace {

const char* const kCatalogs[] = {"glib20",           "gtk20",  "gtk20-properties",
                                 "gdk-pixbuf",       "shared-mime-info", "xkeyboard-config",
                                 "at-spi2-core",     "libc"};

const char* const kLanguages[] = {"bg", "ru", "uk", "sr", "mk", "be", "kk", "he", "el", "ar",
                                  "th", "ja", "ko", "zh_CN", "zh_TW", "de", "fr", "es", "pt",
                                  "pl", "cs", "tr", "vi", "hi"};

// The signs people type around words in a name.
const char* const kModernPatterns[] = {"%.txt",         "«%».doc",   "№ 5 – %.pdf", "%’s copy.txt",
                                       "%, 13°–61°.pdf", "“%”.txt",  "% (2).docx",  "§ 2 %.odt"};

using testing_support::Encode;
using testing_support::Fill;
using testing_support::OnDisk;

// The text Windows shows for bytes of a single-byte code page: a byte it
// leaves undefined reads as the C1 control of its value.
std::string WindowsReading(const std::string& bytes, const char* code_page) {
  std::string text;
  for (const char byte : bytes) {
    const std::optional<std::string> character = Encode(std::string(1, byte), "UTF-8", code_page);
    text += character ? *character
                      : EncodeUtf8(std::u16string(1, static_cast<char16_t>(
                                                          static_cast<unsigned char>(byte))));
  }
  return text;
}

struct Tally {
  int names = 0, right = 0, left = 0;
  std::vector<std::string> wrong, left_names;

  void Add(const std::string& before, const std::string& after,
           const std::vector<std::string>& rights) {
    ++names;
    if (std::find(rights.begin(), rights.end(), after) != rights.end()) {
      ++right;
    } else if (after == before) {
      ++left;
      if (left_names.size() < 40) left_names.push_back(before);
    } else {
      wrong.push_back(before + " -> " + after);
    }
  }

  void Print(const std::string& kind) const {
    std::cout << kind << ": " << names << " names, " << right << " right, " << left << " left, "
              << wrong.size() << " wrong\n";
    for (std::size_t i = 0; i < wrong.size() && i < 8; ++i) std::cout << "    " << wrong[i] << '\n';
    if (std::getenv("ZAMBLIX_SHOW_LEFT") != nullptr) {
      for (const std::string& name : left_names) {
        std::u16string shown;
        ShowName(name, shown);
        std::cout << "    left: " << EncodeUtf8(shown) << '\n';
      }
    }
  }
};

// A Linux name as one name of a folder judges it: renamed only when certain.
std::string LinuxAfter(const std::string& on_disk) {
  static const DiskNameRule rule;
  return rule.NewName(on_disk).value_or(on_disk);
}

// A Windows name, its text and its bytes in the ANSI code page, as judged alone.
std::string WindowsAfter(const std::string& text_utf8, const char* ansi) {
  const std::optional<std::string> bytes = Encode(text_utf8, ansi);
  const std::optional<std::u16string> text = DecodeUtf8(text_utf8);
  if (!bytes || !text) return text_utf8;
  const TextVerdict verdict = JudgeText(*text, *bytes);
  if (verdict.origin == NameOrigin::kNone || !verdict.certain) return text_utf8;
  return EncodeUtf8(verdict.new_text);
}

class NameScripts : public testing::Test {
 protected:
  // ZAMBLIX_CATALOGS, a list of catalogs split by commas, judges on others.
  static void SetUpTestSuite() {
    std::vector<std::string> catalogs(std::begin(kCatalogs), std::end(kCatalogs));
    if (const char* chosen = std::getenv("ZAMBLIX_CATALOGS")) {
      catalogs.clear();
      std::string list = chosen;
      for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        if (end > start) catalogs.push_back(list.substr(start, end - start));
        start = end + 1;
      }
    }
    for (const char* language : kLanguages) {
      phrases_[language] = testing_support::Phrases(language, catalogs);
    }
  }
  static std::map<std::string, std::vector<std::string>> phrases_;
};

std::map<std::string, std::vector<std::string>> NameScripts::phrases_;

TEST_F(NameScripts, TheSourceIsInstalled) {
  for (const auto& [language, phrases] : phrases_) {
    std::cout << language << ": " << phrases.size() << " phrases\n";
    EXPECT_GT(phrases.size(), 100u) << language;
  }
}

TEST_F(NameScripts, NoModernNameOfAnyScriptChanges) {
  Tally linux_names;
  std::map<std::string, Tally> windows_names;
  const char* const ansi_pages[] = {"CP1251", "CP1252", "CP932", "CP936", "CP949"};
  std::size_t i = 0;
  for (const auto& [language, phrases] : phrases_) {
    for (const std::string& phrase : phrases) {
      const std::string name = Fill(kModernPatterns[i++ % std::size(kModernPatterns)], phrase);
      linux_names.Add(name, LinuxAfter(name), {name});
      for (const char* ansi : ansi_pages) {
        if (!Encode(name, ansi)) continue;  // no ANSI form: never a DOS name there
        windows_names[ansi].Add(name, WindowsAfter(name, ansi), {name});
      }
    }
  }
  linux_names.Print("Linux, modern names of every script");
  EXPECT_EQ(linux_names.wrong.size(), 0u);
  for (const auto& [ansi, tally] : windows_names) {
    tally.Print(std::string("Windows ") + ansi + ", modern names");
    EXPECT_EQ(tally.wrong.size(), 0u);
  }
}

TEST_F(NameScripts, NoRawNameOfAnotherCodePageIsGarbled) {
  const std::pair<const char*, const char*> kinds[] = {
      {"he", "CP1255"},     {"el", "CP1253"},      {"el", "ISO-8859-7"}, {"ar", "CP1256"},
      {"th", "TIS-620"},    {"ja", "SHIFT_JIS"},   {"ja", "EUC-JP"},     {"ko", "EUC-KR"},
      {"zh_CN", "GBK"},     {"zh_TW", "BIG5"},     {"pl", "ISO-8859-2"}, {"cs", "CP1250"},
      {"tr", "ISO-8859-9"}, {"ru", "KOI8-R"},      {"uk", "KOI8-U"},     {"ru", "ISO-8859-5"},
      {"bg", "MAC-CYRILLIC"}, {"de", "LATIN1"},    {"fr", "CP1252"},     {"pt", "CP850"},
      {"vi", "CP1258"},
  };
  int harmed = 0;
  for (const auto& [language, encoding] : kinds) {
    Tally tally;
    for (const std::string& phrase : phrases_[language]) {
      const std::string name = phrase + ".txt";
      const std::optional<std::string> raw = Encode(name, encoding);
      if (!raw || IsValidUtf8(*raw)) continue;
      // Staying is right; so is the phrase's exact UTF-8.
      tally.Add(*raw, LinuxAfter(*raw), {*raw, name});
    }
    tally.Print(std::string(language) + " raw in " + encoding);
    harmed += static_cast<int>(tally.wrong.size());
  }
  EXPECT_EQ(harmed, 0);
}

// DOS names of Cyrillic phrases, raw and read every way, and raw
// Windows-1251: how many become their text, judged one at a time.
TEST_F(NameScripts, DosAndWindowsNamesBecomeTheirText) {
  struct Kind {
    const char* dos;
    const char* read_through;  // nothing: raw bytes
    std::vector<const char*> languages;
  };
  const Kind kinds[] = {
      {"MIK", nullptr, {"bg", "ru"}},    {"MIK", "CP1251", {"bg", "ru"}},
      {"MIK", "CP437", {"bg", "ru"}},    {"MIK", "CP850", {"bg", "ru"}},
      {"MIK", "CP866", {"bg", "ru"}},    {"CP866", nullptr, {"ru", "uk"}},
      {"CP866", "CP437", {"ru"}},        {"CP866", "CP850", {"ru"}},
      {"CP866", "CP1251", {"ru"}},       {"CP1251", nullptr, {"bg", "ru", "uk", "sr", "mk", "be"}},
  };
  for (const Kind& kind : kinds) {
    Tally tally;
    for (const char* language : kind.languages) {
      const int right_before = tally.right, names_before = tally.names;
      for (const std::string& phrase : phrases_[language]) {
        const std::string name = phrase + ".txt";
        const std::optional<std::string> on_disk = OnDisk(name, kind.dos, kind.read_through);
        if (on_disk) tally.Add(*on_disk, LinuxAfter(*on_disk), {name});
      }
      std::cout << "  " << language << ": " << tally.right - right_before << " of "
                << tally.names - names_before << '\n';
    }
    tally.Print(std::string("Linux, ") + kind.dos +
                (kind.read_through ? std::string(" read as ") + kind.read_through : " raw"));
    EXPECT_EQ(tally.wrong.size(), 0u);
    // Left is a smaller fault than wrong; most convert alone, and a raw
    // Windows-1251 name of short words may as well be KOI8, Hebrew or Korean.
    const int percent = std::strcmp(kind.dos, "CP1251") == 0 ? 70 : 90;
    EXPECT_GE(tally.right * 100, tally.names * percent);
  }
}

// The same names in folders of twenty that came one way, as an archive or a
// DOS disk leaves them: the folder settles the names each leaves in doubt.
// And each DOS name in a folder of modern names, where it is judged alone.
TEST_F(NameScripts, FoldersOfOneWaySettleTheirDoubtfulNames) {
  const std::pair<const char*, const char*> kinds[] = {
      {"MIK", nullptr},   {"MIK", "CP1251"},   {"MIK", "CP437"},   {"MIK", "CP850"},
      {"CP866", nullptr}, {"CP866", "CP437"},  {"CP866", "CP1251"}, {"CP1251", nullptr},
  };
  const DiskNameRule rule;
  std::vector<std::string> modern;
  for (const std::string& phrase : phrases_["ru"]) modern.push_back(phrase + ".txt");
  for (const auto& [dos, read_through] : kinds) {
    std::vector<std::pair<std::string, std::string>> names;  // on disk, and its text
    for (const char* language : {"bg", "ru"}) {
      for (const std::string& phrase : phrases_[language]) {
        const std::string name = phrase + ".txt";
        const std::optional<std::string> on_disk = OnDisk(name, dos, read_through);
        if (on_disk) names.emplace_back(*on_disk, name);
      }
    }
    Tally in_folders, among_modern;
    constexpr std::size_t kFolder = 20;
    for (std::size_t begin = 0; begin < names.size(); begin += kFolder) {
      const std::size_t end = std::min(begin + kFolder, names.size());
      FolderEvidence evidence;
      std::vector<NameChoice> choices;
      for (std::size_t i = begin; i < end; ++i) {
        choices.push_back(rule.Choose(names[i].first));
        evidence.Count(choices.back());
      }
      for (std::size_t i = begin; i < end; ++i) {
        const std::string& on_disk = names[i].first;
        in_folders.Add(on_disk, evidence.Settle(choices[i - begin]).value_or(on_disk),
                       {names[i].second});
        // The same name among twenty modern ones.
        FolderEvidence mixed;
        mixed.Count(choices[i - begin]);
        for (std::size_t m = 0; m < kFolder - 1; ++m) {
          mixed.Count(rule.Choose(modern[(i * 7 + m) % modern.size()]));
        }
        among_modern.Add(on_disk, mixed.Settle(choices[i - begin]).value_or(on_disk),
                         {names[i].second});
      }
    }
    const std::string kind =
        std::string(dos) + (read_through ? std::string(" read as ") + read_through : " raw");
    in_folders.Print("Linux, " + kind + ", in folders of 20 of one way");
    among_modern.Print("Linux, " + kind + ", each among 19 modern names");
    EXPECT_EQ(in_folders.wrong.size(), 0u);
    EXPECT_EQ(among_modern.wrong.size(), 0u);
    EXPECT_GE(in_folders.right, among_modern.right);
  }
}

// On Windows a DOS name is the text its bytes stand for in the ANSI code page.
TEST_F(NameScripts, WindowsDosNamesBecomeTheirText) {
  const char* const ansi_pages[] = {"CP1251", "CP1252", "CP932"};
  for (const char* ansi : ansi_pages) {
    for (const char* dos : {"MIK", "CP866"}) {
      Tally tally;
      for (const char* language : {"bg", "ru"}) {
        for (const std::string& phrase : phrases_[language]) {
          const std::string name = phrase + ".txt";
          const std::optional<std::string> bytes = Encode(name, dos);
          if (!bytes || IsValidUtf8(*bytes)) continue;
          const std::string shown = std::string(ansi) == "CP932"
                                        ? Encode(*bytes, "UTF-8", ansi).value_or("")
                                        : WindowsReading(*bytes, ansi);
          // A name Windows could not spell back into the same bytes is no
          // DOS name there.
          if (shown.empty() || Encode(shown, ansi) != bytes) continue;
          tally.Add(shown, WindowsAfter(shown, ansi), {name});
        }
      }
      tally.Print(std::string("Windows ") + ansi + ", " + dos + " names");
      EXPECT_EQ(tally.wrong.size(), 0u);
    }
  }
}

}  // namespace
}  // namespace conversion
