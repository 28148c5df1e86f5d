// The whole run over real folders through the Linux file system: what names
// become on disk, and that no file is ever lost or replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "LegacyLetterRule.h"
#include "SystemFileSystem.h"
#include "AnsiCodePage.h"
#include "ConversionRun.h"
#include "FolderListing.h"
#include "PosixFileSystem.h"
#include "NameTable.h"
#include "RecordingWindow.h"
#include "TempFolder.h"

namespace {

using conversion::ListFiles;
using conversion::RecordingWindow;
using conversion::RunConversion;
using platform::PosixFileSystem;
using testing_support::Encoded;
using testing_support::NameRow;
using testing_support::NameTable;
using testing_support::TempFolder;
using Strings = std::vector<std::string>;

std::set<std::string> Names(const std::map<std::string, ino_t>& names_with_inodes) {
  std::set<std::string> names;
  for (const auto& [name, inode] : names_with_inodes) names.insert(name);
  return names;
}

std::set<ino_t> Inodes(const std::map<std::string, ino_t>& names_with_inodes) {
  std::set<ino_t> inodes;
  for (const auto& [name, inode] : names_with_inodes) inodes.insert(inode);
  return inodes;
}

class LinuxRunTest : public testing::Test {
 protected:
  // Browse, then Convert: list the folder into the window and run. Whatever a
  // run does to names, the folder holds the same files (inodes) after it.
  void ConvertFolder() {
    const auto before = folder_.NamesWithInodes();
    window_.Browse(files_, folder_.Text());
    RunConversion(window_, files_, *name_rule_);
    EXPECT_EQ(Inodes(folder_.NamesWithInodes()), Inodes(before));
  }

  // The system's rule, or for tests of what happens around a rename, one
  // that converts single DOS letters too.
  const conversion::NameRule* name_rule_ = &platform::SystemNameRule();
  const testing_support::LegacyLetterRule legacy_letter_rule_;
  TempFolder folder_;
  PosixFileSystem files_;
  RecordingWindow window_;
};

std::u16string Utf16(const std::string& utf8) {
  const std::string bytes = Encoded(utf8, "UTF-16LE");
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), bytes.size());
  return text;
}

std::u16string Shown(const std::string& name) {
  std::u16string shown;
  platform::ShowName(name, shown);
  return shown;
}

// Every form a DOS name reaches Linux in ends as the word in UTF-8, a raw
// Windows name ends as its own text in UTF-8, and modern names stay; the window
// shows each UTF-8 name as itself.
TEST_F(LinuxRunTest, DosNamesInEveryReadingEndAsTheWordsAndModernNamesStay) {
  std::vector<NameRow> rows = NameTable();
  // A legacy name beside the UTF-8 spelling of what it reads as: two files,
  // and the legacy one cannot take the other's name.
  rows.push_back({"\xCF\xE0.doc", "\xCF\xE0.doc"});
  rows.push_back({"Па.doc", "Па.doc"});

  std::set<std::string> expected;
  for (const NameRow& row : rows) {
    folder_.AddFile(row.on_disk, row.on_disk);
    expected.insert(row.after);
  }
  const conversion::EntryList listed = ListFiles(files_, folder_.Text());
  EXPECT_EQ(listed.size(), rows.size()) << "one line per file";
  for (const NameRow& row : rows) {
    if (platform::IsValidUtf8(row.on_disk)) {
      EXPECT_EQ(Utf16(row.on_disk), Shown(row.on_disk)) << row.on_disk;
    }
  }
  ConvertFolder();
  EXPECT_EQ(Names(folder_.NamesWithInodes()), expected);
  for (const NameRow& row : rows) {
    std::ifstream file(folder_.Path(row.after));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), row.on_disk) << row.after;
  }
}

TEST_F(LinuxRunTest, ConvertsLegacyNamesThatTheLocaleCallsEqual) {
  name_rule_ = &legacy_letter_rule_;
  // Read as Windows-1251 these are Ђ/ђ, Ѓ/ѓ and a soft hyphen, which the
  // case-blind order cannot tell apart; each is still a file to convert.
  for (const char* name :
       {"\x80.txt", "\x90.txt", "\x81.txt", "\x83.txt", "\xAE.txt", "\xAE\xAD.txt"}) {
    folder_.AddFile(name);
  }
  ConvertFolder();
  EXPECT_EQ(Names(folder_.NamesWithInodes()),
            (std::set<std::string>{"А.txt", "Р.txt", "Б.txt", "Г.txt", "о.txt", "он.txt"}));
}

TEST_F(LinuxRunTest, ExistingTargetLeavesBothFilesAsTheyWere) {
  folder_.AddFile("\x8F\xA0.txt", "legacy");
  folder_.AddFile("Па.txt", "already converted");
  const auto before = folder_.NamesWithInodes();
  ConvertFolder();
  EXPECT_EQ(folder_.NamesWithInodes(), before);
  // 0x8F reads as Џ in Windows-1251, which sorts after П.
  EXPECT_EQ(window_.entries, (Strings{"Па.txt", "\x8F\xA0.txt"}));
}

// A run killed halfway through a rename on a file system without an atomic
// one may leave a file under a private name too. The next run lets such a
// name go where the file has a name of its own in the folder, and tells of a
// file under one alone; the user's own second names are no concern of it.
TEST_F(LinuxRunTest, NamesAStoppedRunLeftGoWhereTheFileHasItsOwnAndTheRestAreTold) {
  folder_.AddFile("Договор.doc", "converted");
  ASSERT_EQ(link(folder_.Path("Договор.doc").c_str(), folder_.Path(".zamblix-aside-42-0").c_str()),
            0);
  folder_.AddFile(".zamblix-aside-42-1", "under a private name alone");
  folder_.AddFile("a.txt", "mine");
  ASSERT_EQ(link(folder_.Path("a.txt").c_str(), folder_.Path("b.txt").c_str()), 0);
  folder_.AddFile(".zamblix-aside-draft", "no name a run gives");

  window_.Browse(files_, folder_.Text());
  const std::optional<conversion::RunOutcome> outcome =
      RunConversion(window_, files_, *name_rule_);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->stranded, Strings{".zamblix-aside-42-1"});
  EXPECT_EQ(Names(folder_.NamesWithInodes()),
            (std::set<std::string>{"Договор.doc", ".zamblix-aside-42-1", "a.txt", "b.txt",
                                   ".zamblix-aside-draft"}));
  std::ifstream kept(folder_.Path("Договор.doc"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "converted");
}

TEST_F(LinuxRunTest, LeavesOthersAloneAndASecondRunChangesNothing) {
  name_rule_ = &legacy_letter_rule_;
  const Strings legacy = {"\x80\x81\x82",       "\xA0\xA1.doc",     "\x9F\xBF",
                          "mixed \x8F\xE0.txt", "\x80\x81\x82.bak", "already \xD0\x9F"};
  for (const std::string& name : legacy) folder_.AddFile(name, name);
  folder_.AddFile(".\x80hidden");
  mkdir(folder_.Path("\x80sub").c_str(), 0755);

  ConvertFolder();
  const auto after_first = folder_.NamesWithInodes();
  EXPECT_TRUE(after_first.count(".\x80hidden"));
  EXPECT_TRUE(after_first.count("\x80sub"));
  EXPECT_TRUE(after_first.count("АБВ.bak"));

  ConvertFolder();
  EXPECT_EQ(folder_.NamesWithInodes(), after_first);
}

TEST_F(LinuxRunTest, ConvertsInPlaceInsideALegacyNamedFolder) {
  // The folder's own name holds bytes that the rule would move.
  mkdir(folder_.Path("\x8F\xA0").c_str(), 0755);
  mkdir(folder_.Path("\xCF\xE0").c_str(), 0755);
  mkdir(folder_.Path("Па").c_str(), 0755);
  std::ofstream(folder_.Path("\x8F\xA0/\x80.txt")) << "x";
  window_.Browse(files_, folder_.Text() + "\x8F\xA0/");
  RunConversion(window_, files_, legacy_letter_rule_);
  std::ifstream converted(folder_.Path("\x8F\xA0/А.txt"));
  EXPECT_TRUE(converted.good());
  EXPECT_EQ(window_.entries, Strings{"А.txt"});
}

// Bulgarian words in the DOS layout, encoded by glibc's own MIK table rather
// than by anything of ours, must come out of a run as the same words in UTF-8.
TEST_F(LinuxRunTest, BulgarianWordsEncodedByGlibcComeBackAsTheWords) {
  std::ifstream dictionary("/usr/share/dict/bulgarian");
  ASSERT_TRUE(dictionary) << "the wbulgarian word list is part of the test setup";
  iconv_t to_mik = iconv_open("MIK", "UTF-8");
  ASSERT_NE(to_mik, reinterpret_cast<iconv_t>(-1));

  constexpr int kEvery = 2000;  // a fixed sample spread over the whole list
  std::set<std::string> expected;
  std::set<std::string> folded;  // names equal up to case would collapse to one
  std::string word;
  for (int line = 0; std::getline(dictionary, word); ++line) {
    if (line % kEvery != 0) continue;
    std::string mik(word.size(), '\0');
    char* in = word.data();
    char* out = mik.data();
    std::size_t in_left = word.size(), out_left = mik.size();
    iconv(to_mik, nullptr, nullptr, nullptr, nullptr);
    if (iconv(to_mik, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) continue;
    mik.resize(mik.size() - out_left);
    std::string lower = mik;
    for (char& c : lower) {
      if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0) c += 0x20;
    }
    if (!folded.insert(lower).second) continue;
    folder_.AddFile(mik + ".txt");
    expected.insert(word + ".txt");
  }
  iconv_close(to_mik);
  ASSERT_GT(expected.size(), 300u);

  ConvertFolder();
  EXPECT_EQ(Names(folder_.NamesWithInodes()), expected);
}

}  // namespace
