// Quick sort keys against the collator they stand in for: Debian's word lists
// in nine languages and random names, as UTF-8 names and as legacy bytes, must
// fall in one order by either key, in the locales whose users see these names,
// with every pair the collator calls equal equal by quick keys too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "NameTable.h"
#include "PosixFileSystem.h"

namespace platform {
namespace {

using testing_support::Encoded;

// Sets LC_ALL for as long as it lives; the collator is picked from it.
class CollationLocale {
 public:
  explicit CollationLocale(const char* locale) {
    if (const char* value = std::getenv("LC_ALL")) saved_ = value;
    setenv("LC_ALL", locale, 1);
  }
  ~CollationLocale() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> saved_;
};

int Sign(int order) { return (order > 0) - (order < 0); }

// The names of a set with a quick key, and how many had one.
struct Keyed {
  std::vector<std::string> names;
  std::vector<std::string> collator_keys;
  std::vector<std::string> quick_keys;
  std::size_t without_quick_key = 0;
};

Keyed KeysOf(PosixFileSystem& files, const std::vector<std::string>& names) {
  Keyed keyed;
  for (const std::string& name : names) {
    std::string quick;
    if (!files.AppendQuickSortKey(name, quick)) {
      EXPECT_TRUE(quick.empty()) << "a name without a quick key appended one: " << name;
      ++keyed.without_quick_key;
      continue;
    }
    std::string collator;
    files.AppendSortKey(name, collator);
    keyed.names.push_back(name);
    keyed.collator_keys.push_back(std::move(collator));
    keyed.quick_keys.push_back(std::move(quick));
  }
  return keyed;
}

// Sorts the names both ways, as a listing does (key, then bytes), expects one
// order, and expects each two neighbours compared alike by both keys.
void ExpectOneOrder(const Keyed& keyed, const std::string& what) {
  const auto sorted_by = [&](const std::vector<std::string>& keys) {
    std::vector<std::size_t> order(keyed.names.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const int by_key = keys[a].compare(keys[b]);
      return by_key != 0 ? by_key < 0 : keyed.names[a] < keyed.names[b];
    });
    return order;
  };
  const std::vector<std::size_t> by_collator = sorted_by(keyed.collator_keys);
  const std::vector<std::size_t> by_quick = sorted_by(keyed.quick_keys);
  int reported = 0;
  for (std::size_t i = 0; i < by_collator.size() && reported < 10; ++i) {
    if (by_collator[i] != by_quick[i]) {
      ADD_FAILURE() << what << ": at " << i << " the collator puts "
                    << keyed.names[by_collator[i]] << ", quick keys "
                    << keyed.names[by_quick[i]];
      ++reported;
    }
  }
  for (std::size_t i = 1; i < by_collator.size() && reported < 10; ++i) {
    const std::size_t a = by_collator[i - 1], b = by_collator[i];
    if (Sign(keyed.collator_keys[a].compare(keyed.collator_keys[b])) !=
        Sign(keyed.quick_keys[a].compare(keyed.quick_keys[b]))) {
      ADD_FAILURE() << what << ": " << keyed.names[a] << " and " << keyed.names[b]
                    << " compare otherwise";
      ++reported;
    }
  }
}

// Where each word list lives, and which package brings it.
struct WordList {
  const char* path;
  const char* package;
};

const WordList kWordLists[] = {
    {"/usr/share/dict/bulgarian", "wbulgarian"},   {"/usr/share/dict/ukrainian", "wukrainian"},
    {"/usr/share/hunspell/ru_RU.dic", "hunspell-ru"}, {"/usr/share/dict/french", "wfrench"},
    {"/usr/share/dict/ngerman", "wngerman"},       {"/usr/share/dict/spanish", "wspanish"},
    {"/usr/share/dict/italian", "witalian"},       {"/usr/share/dict/portuguese", "wportuguese"},
    {"/usr/share/dict/polish", "wpolish"},
};

// Every step-th word of the list, as file names of a few shapes: the word
// itself in UTF-8, capitalised and numbered, and in Windows-1251 bytes (a
// legacy name) where it has them.
std::vector<std::string> NamesFrom(const WordList& list, std::size_t step) {
  std::ifstream words(list.path);
  std::vector<std::string> names;
  std::string word;
  for (std::size_t line = 0; std::getline(words, word); ++line) {
    word = word.substr(0, word.find('/'));  // hunspell's flags
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0])) != 0 ||
        line % step != 0) {
      continue;
    }
    names.push_back(word + ".txt");
    names.push_back(word + " " + std::to_string(line % 100) + ".doc");
    names.push_back("«" + word + "» – copy.txt");
    try {
      names.push_back(Encoded(word, "CP1251") + ".txt");
    } catch (const std::runtime_error&) {
      // a letter Windows-1251 lacks
    }
  }
  return names;
}

// The locales whose users these names belong to, and some that tailor the
// order: Czech reads "ch" as one letter, Danish "aa" as å, the root order
// "l·" as one; Swedish, Turkish and German order accents their own ways.
const char* const kLocales[] = {"C",     "bg_BG", "ru_RU", "uk_UA", "en_US", "de_DE",
                                "fr_FR", "es_ES", "it_IT", "pt_PT", "pl_PL", "cs_CZ",
                                "da_DK", "sv_SE", "sr_RS", "tr_TR"};

TEST(QuickSortKeys, WordListsFallInTheCollatorsOrder) {
  std::vector<std::string> names;
  for (const WordList& list : kWordLists) {
    const std::vector<std::string> from_list = NamesFrom(list, 61);
    ASSERT_FALSE(from_list.empty()) << list.path << ": the test setup installs " << list.package;
    names.insert(names.end(), from_list.begin(), from_list.end());
  }
  for (const char* locale : kLocales) {
    const CollationLocale pinned(locale);
    PosixFileSystem files;
    const Keyed keyed = KeysOf(files, names);
    std::cout << locale << ": " << keyed.names.size() << " names with quick keys, "
              << keyed.without_quick_key << " without\n";
    // Most words are plain letters: a table that weighs almost nothing proves nothing.
    EXPECT_GT(keyed.names.size(), names.size() / 2) << locale;
    ExpectOneOrder(keyed, locale);
  }
}

// Names drawn from few characters, so that long shared beginnings, letter
// case, accents and signs decide between them; UTF-8 and legacy bytes alike.
TEST(QuickSortKeys, RandomNamesFallInTheCollatorsOrder) {
  const std::vector<std::string> pieces = {
      "a", "A", "á", "à", "ä", "e", "é", "E", "o", "ö", "ø", "c", "ch", "h", "C", "s", "ß",
      "ł", "Ł", "ą", "ş", "ı", "İ", "č", "ž", "å", "aa", "l", "L", "·", "l·",
      "д", "Д", "е", "ё", "Ё", "є", "и", "й", "ї", "і", "ґ", "ш", "щ", "ъ", "ь", "ю", "я",
      " ", "-", "_", ".", "'", "’", "–", "—", "«", "»", "№", "€", "(", ")", "0", "1", "9",
      "\x80", "\x8F", "\xA0", "\xA8", "\xB7", "\xB8", "\xC0", "\xE0", "\xFF", "\xB9", "\x96"};
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 8);
  std::vector<std::string> names;
  for (int i = 0; i < 20000; ++i) {
    std::string name;
    for (int n = length(random); n > 0; --n) name += pieces[piece(random)];
    names.push_back(name);
  }
  for (const char* locale : kLocales) {
    const CollationLocale pinned(locale);
    PosixFileSystem files;
    ExpectOneOrder(KeysOf(files, names), locale);
  }
}

// Settings that compare other than weight by weight leave quick keys out:
// Canadian French reads accents from the end of the name.
TEST(QuickSortKeys, NoneWhereAccentsAreReadBackwards) {
  const CollationLocale pinned("fr_CA");
  PosixFileSystem files;
  std::string key;
  EXPECT_FALSE(files.AppendQuickSortKey("cote.txt", key));
  EXPECT_TRUE(key.empty());
}

}  // namespace
}  // namespace platform
