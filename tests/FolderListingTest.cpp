// ListFiles over an in-memory file system: pattern, filter, order, placeholder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "FakeFileSystem.h"
#include "FolderListing.h"

namespace conversion {
namespace {

using Entries = std::vector<std::string>;

// Lists a folder of names, with quick keys and without: both in expected's order.
void ExpectListedInOrder(const std::vector<std::string>& names, const Entries& expected) {
  for (const bool quick_keys : {false, true}) {
    FakeFileSystem files;
    files.quick_keys = quick_keys;
    files.AddFolder("/d/");
    for (const std::string& name : names) files.AddEntry("/d/" + name);
    EXPECT_EQ(ListFiles(files, "/d/"), expected) << "quick keys: " << quick_keys;
  }
}

TEST(ListFiles, SearchesTheFolderTextFollowedByStarDotStar) {
  FakeFileSystem files;
  ListFiles(files, "C:\\Arch\\");
  ListFiles(files, "");
  EXPECT_EQ(files.patterns, (Entries{"C:\\Arch\\*.*", "*.*"}));
}

TEST(ListFiles, SortsCaseBlindAndListsEveryFile) {
  FakeFileSystem files;
  files.AddFolder("/d/");
  for (const char* name : {"c.txt", "b.txt", "B.TXT", "A.txt", "a.TXT", "noext"}) {
    files.AddEntry(std::string("/d/") + name);
  }
  EXPECT_EQ(ListFiles(files, "/d/"),
            (Entries{"A.txt", "a.TXT", "B.TXT", "b.txt", "c.txt", "noext"}));
}

// Keys that part at, before and after their first bytes, end there, or hold
// zero bytes, with quick keys and without.
TEST(ListFiles, SortsByWholeKeys) {
  const std::vector<std::string> names = {"abcdefgh",   "abcdefg",
                                          "abcdefgi",   "ABCDEFGH",
                                          "ab",         std::string("AB\0", 3),
                                          "abcdefghij", std::string("abcdefg\x01")};
  const Entries sorted = {"ab",       std::string("AB\0", 3), "abcdefg", "abcdefg\x01", "ABCDEFGH",
                          "abcdefgh", "abcdefghij",           "abcdefgi"};
  ExpectListedInOrder(names, sorted);
}

// The first name without a quick key turns the whole listing, the names
// before it too, to sort keys.
TEST(ListFiles, NeverComparesQuickKeysWithSortKeys) {
  FakeFileSystem files;
  files.quick_keys = true;
  files.AddFolder("/d/");
  for (const char* name : {"a.txt", "c.txt", "b#.txt", "B.txt"}) {
    files.AddEntry(std::string("/d/") + name);
  }
  EXPECT_EQ(ListFiles(files, "/d/"), (Entries{"a.txt", "b#.txt", "B.txt", "c.txt"}));
}

TEST(ListFiles, ListsANameReportedTwiceOnce) {
  FakeFileSystem files;
  files.AddFolder("/d/");
  files.AddEntry("/d/??.txt");
  files.AddEntry("/d/??.txt");
  EXPECT_EQ(ListFiles(files, "/d/"), Entries{"??.txt"});
}

// A name reported twice, with a name the locale calls equal reported between,
// is still listed once: byte order settles the order among equal names, so
// the two copies end side by side. More than 16 names, so that the sort is no
// insertion sort, which would keep them in the order reported.
TEST(ListFiles, ListsANameReportedTwiceOnceAmongNamesTheLocaleCallsEqual) {
  FakeFileSystem files;
  files.AddFolder("/d/");
  Entries expected;
  for (char letter = 'b'; letter <= 's'; ++letter) {
    files.AddEntry(std::string("/d/") + letter);
    expected.push_back(std::string(1, letter));
  }
  for (const char* name : {"a", "A", "a", "A"}) files.AddEntry(std::string("/d/") + name);
  expected.insert(expected.begin(), {"A", "a"});
  EXPECT_EQ(ListFiles(files, "/d/"), expected);
}

// Thousands of names, many alike in their first bytes or all of them, some
// reported twice, some whose keys differ only in their lengths: listed once
// each, in the order of their keys, byte order between names with equal keys.
TEST(ListFiles, SortsAFolderOfManyNamesAlikeByTheirKeys) {
  std::mt19937 random(24);
  const std::vector<std::string> beginnings = {"", "report ", "Report 2024-", "rEPORT 2024-0"};
  const std::string letters = "aAbBzZ0159 .-_~";
  std::vector<std::string> names;
  for (int i = 0; i < 20'000; ++i) {
    std::string name = beginnings[random() % beginnings.size()];
    for (std::size_t length = 1 + random() % 12; length > 0; --length) {
      name += letters[random() % letters.size()];
    }
    names.push_back(name);
    if (random() % 50 == 0) names.push_back(name);
  }
  // Keys alike in every byte of their heads but the last, their lengths.
  for (std::size_t zeros = 0; zeros <= 70; ++zeros) {
    names.push_back("AB" + std::string(zeros, '\0'));
  }
  const auto key = [](const std::string& name) {
    std::string key;
    for (const char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
  };
  Entries expected = names;
  std::sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
    return std::pair(key(a), a) < std::pair(key(b), b);
  });
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());

  ExpectListedInOrder(names, expected);
}

TEST(ListFiles, SkipsHiddenSystemVolumeAndDirectoryEntries) {
  FakeFileSystem files;
  files.AddFolder("/d/");
  files.AddEntry("/d/.", kDirectory | kHidden);
  files.AddEntry("/d/sub", kDirectory);
  files.AddEntry("/d/hidden", kHidden | kReadOnly);
  files.AddEntry("/d/system", kSystem);
  files.AddEntry("/d/label", kVolumeLabel);
  files.AddEntry("/d/readonly", kReadOnly);
  files.AddEntry("/d/archived", 0x20);
  files.AddEntry("/d/temporary", 0x100 | 0x800);
  EXPECT_EQ(ListFiles(files, "/d/"), (Entries{"archived", "readonly", "temporary"}));
}

// A name the file system does not call one bare name would lead a path
// elsewhere, as a name read with a separator in it would.
// A long listing tells how far it has got every so many entries read, folders
// among them, counting the files found; a short one says nothing.
TEST(ListFiles, TellsHowManyFilesItFoundAsItReadsOn) {
  FakeFileSystem files;
  files.AddFolder("/d/");
  for (std::size_t i = 0; i < 3 * kListingProgressStep; ++i) {
    files.AddEntry("/d/" + std::to_string(i), i % 3 == 2 ? std::uint32_t{kDirectory} : 0u);
  }
  std::vector<std::size_t> told;
  const EntryList listed =
      ListFiles(files, "/d/", nullptr, [&](std::size_t found) { told.push_back(found); });
  EXPECT_EQ(listed.size(), 2 * kListingProgressStep);
  // Told as the 1024th, 2048th and 3072nd entries come, before each is kept.
  static_assert(kListingProgressStep == 1024);
  EXPECT_EQ(told, (std::vector<std::size_t>{682, 1365, 2048}));

  told.clear();
  files.AddFolder("/small/");
  files.AddEntry("/small/a");
  ListFiles(files, "/small/", nullptr, [&](std::size_t found) { told.push_back(found); });
  EXPECT_TRUE(told.empty());
}

TEST(ListFiles, SkipsANameThatIsNotOneBareName) {
  FakeFileSystem files;
  files.AddFolder("/d/");
  for (const char* name : {"x\\..\\out\\\x80.txt", "kept.txt", "\x83\\"}) {
    files.AddEntry(std::string("/d/") + name);
  }
  files.not_bare = {"x\\..\\out\\\x80.txt", "\x83\\"};
  EXPECT_EQ(ListFiles(files, "/d/"), Entries{"kept.txt"});
  files.not_bare.push_back("kept.txt");
  EXPECT_EQ(ListFiles(files, "/d/"), Entries{"none"});
}

TEST(ListFiles, ShowsThePlaceholderWhenNothingIsListed) {
  FakeFileSystem files;
  files.AddFolder("/only-folders/");
  files.AddEntry("/only-folders/sub", kDirectory);
  files.AddFolder("/empty/");
  EXPECT_EQ(ListFiles(files, "/only-folders/"), Entries{"none"});
  EXPECT_EQ(ListFiles(files, "/empty/"), Entries{"none"});
  EXPECT_EQ(ListFiles(files, "/missing/"), Entries{"none"});
}

}  // namespace
}  // namespace conversion
