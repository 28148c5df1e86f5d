// The whole run over real folders through the Linux file system: what names
// become on disk, and that no file is ever lost or replaced.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <set>

#include "ConversionRun.h"
#include "FolderListing.h"
#include "PosixFileSystem.h"
#include "RecordingWindow.h"
#include "TempFolder.h"

namespace {

using conversion::ListFiles;
using conversion::RecordingWindow;
using conversion::RunConversion;
using platform::PosixFileSystem;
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
    window_.folder_text = folder_.Text();
    window_.entries = ListFiles(files_, folder_.Text());
    RunConversion(window_, files_);
    EXPECT_EQ(Inodes(folder_.NamesWithInodes()), Inodes(before));
  }

  TempFolder folder_;
  PosixFileSystem files_;
  RecordingWindow window_;
};

TEST_F(LinuxRunTest, LegacyNamesBecomeUtf8CyrillicAndOthersStay) {
  folder_.AddFile("\x8F\xA0.txt");              // DOS layout for "Па.txt"
  folder_.AddFile("\x8F\xE0\xA8\xA2\xA5\xE2");  // only the bytes 0x80..0xBF move
  folder_.AddFile("Привет.txt");                // already UTF-8
  folder_.AddFile("日本.txt");                  // outside Windows-1251: listed, never renamed
  folder_.AddFile("readme");
  ConvertFolder();
  EXPECT_EQ(Names(folder_.NamesWithInodes()),
            (std::set<std::string>{"Па.txt", "Паивев", "Привет.txt", "日本.txt", "readme"}));
  EXPECT_EQ(window_.entries, (Strings{"??.txt", "readme", "\xCF\xE0.txt",
                                      "\xCF\xE0\xE8\xE2\xE5\xE2", "\xCF\xF0\xE8\xE2\xE5\xF2.txt"}));
}

TEST_F(LinuxRunTest, ConvertsLegacyNamesThatTheLocaleCallsEqual) {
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
  EXPECT_EQ(window_.entries, (Strings{"\xCF\xE0.txt", "\x8F\xA0.txt"}));
}

TEST_F(LinuxRunTest, LeavesOthersAloneAndASecondRunChangesNothing) {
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
  window_.folder_text = folder_.Text() + "\x8F\xA0/";
  std::ofstream(folder_.Path("\x8F\xA0/\x80.txt")) << "x";
  window_.entries = ListFiles(files_, window_.folder_text);
  RunConversion(window_, files_);
  std::ifstream converted(folder_.Path("\x8F\xA0/А.txt"));
  EXPECT_TRUE(converted.good());
  EXPECT_EQ(window_.entries, Strings{"\xC0.txt"});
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
