// Debian's word lists, which the naming model learns from, as file names: no
// modern name is ever renamed, and nearly every Bulgarian word written in the
// DOS layout comes back as the word, whichever way the DOS bytes reached
// Linux. Prints how many names of each it checked.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DiskNameRule.h"
#include "NameTable.h"

namespace {

using testing_support::Encoded;

std::optional<std::string> RenamedName(std::string_view name) {
  static const conversion::DiskNameRule rule;
  return rule.NewName(name);
}

// Where each word list lives, and which package brings it.
struct WordList {
  const char* path;
  const char* package;
};

// The ways a modern name holds a word: with accents, quotes, dashes, №, ’ and €.
const char* const kModernPatterns[] = {
    "%.txt",      "«%».doc",      "% – copy.txt", "№ 5 %.pdf",  "%’s notes.txt",
    "% €.xls",    "Café %.txt",   "“%”.odt",      "% (2).docx", "%_%.txt",
};

std::string Fill(const std::string& pattern, const std::string& word) {
  std::string name;
  for (const char c : pattern) {
    if (c == '%') {
      name += word;
    } else {
      name += c;
    }
  }
  return name;
}

// Calls use with each word of the list; false when the list is not installed.
template <typename Use>
bool ForEachWord(const WordList& list, Use use) {
  std::ifstream words(list.path);
  if (!words) return false;
  std::string word;
  while (std::getline(words, word)) {
    // hunspell's dictionaries add flags after a slash, and open with a count.
    word = word.substr(0, word.find('/'));
    if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])) == 0) use(word);
  }
  return true;
}

TEST(NameCorpus, NoModernNameIsRenamed) {
  const WordList lists[] = {
      {"/usr/share/dict/bulgarian", "wbulgarian"},   {"/usr/share/dict/ukrainian", "wukrainian"},
      {"/usr/share/hunspell/ru_RU.dic", "hunspell-ru"}, {"/usr/share/dict/french", "wfrench"},
      {"/usr/share/dict/ngerman", "wngerman"},       {"/usr/share/dict/spanish", "wspanish"},
      {"/usr/share/dict/italian", "witalian"},       {"/usr/share/dict/portuguese", "wportuguese"},
      {"/usr/share/dict/polish", "wpolish"},
  };
  for (const WordList& list : lists) {
    std::size_t names = 0;
    std::vector<std::string> renamed;
    const bool installed = ForEachWord(list, [&](const std::string& word) {
      for (const char* pattern : kModernPatterns) {
        const std::string name = Fill(pattern, word);
        ++names;
        if (RenamedName(name)) renamed.push_back(name);
      }
    });
    ASSERT_TRUE(installed) << list.path << ": the test setup installs " << list.package;
    std::cout << list.package << ": " << names << " modern names, " << renamed.size()
              << " renamed\n";
    for (std::size_t i = 0; i < renamed.size() && i < 20; ++i) {
      ADD_FAILURE() << "renamed: " << renamed[i] << " -> " << *RenamedName(renamed[i]);
    }
  }
}

// The training words themselves, written in MIK and read every way: nearly all
// must convert, and almost none into another word. Single letters and short
// words read as words by chance too often, and are left.
TEST(NameCorpus, BulgarianWordsInEveryReadingBecomeTheWords) {
  struct Reading {
    const char* name;
    std::vector<std::string> table;  // empty: the raw bytes themselves
  };
  const Reading readings[] = {{"raw", {}},
                              {"Windows-1251", testing_support::ReadingTable("CP1251")},
                              {"CP437", testing_support::ReadingTable("CP437")},
                              {"CP866", testing_support::ReadingTable("CP866")}};
  std::size_t words = 0;
  std::size_t single_letters = 0;
  std::size_t converted = 0, left = 0;
  std::vector<std::string> wrong;
  const bool installed =
      ForEachWord({"/usr/share/dict/bulgarian", "wbulgarian"}, [&](const std::string& word) {
        std::string mik;
        try {
          mik = Encoded(word, "MIK");
        } catch (const std::runtime_error&) {
          return;  // a letter MIK lacks
        }
        if (mik.size() < 2) {
          ++single_letters;
          return;
        }
        ++words;
        const std::string name = word + ".txt";
        for (const Reading& reading : readings) {
          const std::string on_disk =
              (reading.table.empty() ? mik : testing_support::ReadThrough(mik, reading.table)) +
              ".txt";
          const auto renamed = RenamedName(on_disk);
          if (!renamed) {
            ++left;
          } else if (*renamed == name) {
            ++converted;
          } else {
            wrong.push_back(std::string(reading.name) + ": " + on_disk + " -> " + *renamed);
          }
        }
      });
  ASSERT_TRUE(installed) << "the test setup installs wbulgarian";
  std::cout << "wbulgarian: " << words << " words in 4 readings each, " << single_letters
            << " single letters left out; " << converted << " converted, " << left << " left, "
            << wrong.size() << " wrong\n";
  for (std::size_t i = 0; i < wrong.size() && i < 10; ++i) std::cout << "    " << wrong[i] << '\n';
  EXPECT_GT(words, 100000u);
  EXPECT_GE(converted * 100, (converted + left + wrong.size()) * 99);
  EXPECT_LE(wrong.size() * 1000, converted + left + wrong.size());
}

}  // namespace
