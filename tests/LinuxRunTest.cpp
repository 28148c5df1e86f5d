// The whole run over real folders through the Linux file system: what names
// become on disk, and that no file is ever lost or replaced.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>

#include "AnsiCodePage.h"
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

// A UTF-8 word in another encoding, by glibc's own tables rather than ours.
std::string Encoded(const std::string& word, const char* encoding) {
  iconv_t to = iconv_open(encoding, "UTF-8");
  if (to == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no iconv table");
  std::string out(4 * word.size(), '\0');
  char* in_bytes = const_cast<char*>(word.data());
  char* out_bytes = out.data();
  std::size_t in_left = word.size(), out_left = out.size();
  const bool done =
      iconv(to, &in_bytes, &in_left, &out_bytes, &out_left) != static_cast<std::size_t>(-1);
  iconv_close(to);
  if (!done) throw std::runtime_error("cannot encode " + word);
  out.resize(out.size() - out_left);
  return out;
}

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

TEST_F(LinuxRunTest, Utf8NamesStayAndLegacyNamesEndAsUtf8) {
  struct NameCase {
    std::string before;
    std::string after;
  };
  std::vector<NameCase> cases;
  // Names in the system's own encoding, many with bytes the rule would move.
  for (const char* modern : {"ёлка.txt", "Отчёт за 2024.doc", "Приказ №5.doc", "«Ромашка».txt",
                             "Київ.txt", "It’s here.txt", "“quoted”.txt", "A – B.txt", "euro€.txt",
                             "copy©.txt", "Café.txt", "日本.txt", "Џ\u00A0.txt", "readme"}) {
    cases.push_back({modern, modern});
  }
  // Bulgarian words in the DOS layout, and in the Windows one that the rule
  // leaves as it is: both end as the words in UTF-8.
  for (const char* word : {"Щастие.txt", "ябълка", "Добро утро.doc"}) {
    cases.push_back({Encoded(word, "MIK"), word});
  }
  for (const char* word : {"Пример.txt", "Жълт.doc", "гъба"}) {
    cases.push_back({Encoded(word, "CP1251"), word});
  }
  // A legacy name beside the UTF-8 spelling of what it reads as: two files,
  // and the legacy one cannot take the other's name.
  cases.push_back({"\xCF\xE0.txt", "\xCF\xE0.txt"});
  cases.push_back({"Па.txt", "Па.txt"});

  std::set<std::string> expected;
  for (const NameCase& c : cases) {
    folder_.AddFile(c.before, c.before);
    expected.insert(c.after);
  }
  const Strings listed = ListFiles(files_, folder_.Text());
  EXPECT_EQ(listed.size(), cases.size()) << "one line per file";
  for (const NameCase& c : cases) {
    if (c.before == c.after && platform::IsValidUtf8(c.before)) {
      EXPECT_EQ(Utf16(c.before), Shown(c.before)) << c.before;
    }
  }
  ConvertFolder();
  EXPECT_EQ(Names(folder_.NamesWithInodes()), expected);
  for (const NameCase& c : cases) {
    std::ifstream file(folder_.Path(c.after));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), c.before) << c.after;
  }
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
  EXPECT_EQ(window_.entries, (Strings{"Па.txt", "\x8F\xA0.txt"}));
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
