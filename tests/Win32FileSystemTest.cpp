// The Windows file system through the ANSI interface, on real folders, with
// Windows-1251 as the ANSI code page: listing, the whole run, no replacing.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "ConversionRun.h"
#include "FolderListing.h"
#include "RecordingWindow.h"
#include "Win32FileSystem.h"
#include "Win32Folder.h"

namespace {

using conversion::ListFiles;
using conversion::RecordingWindow;
using conversion::RunConversion;
using platform::Win32FileSystem;
using testing_support::Folder;
using Strings = std::vector<std::string>;

class Win32FileSystemTest : public testing::Test {
 protected:
  void ConvertFolder() {
    window_.folder_text = folder_.Text();
    window_.entries = ListFiles(files_, folder_.Text());
    RunConversion(window_, files_);
  }

  Folder folder_;
  Win32FileSystem files_;
  RecordingWindow window_;
};

TEST(Win32Setup, AnsiCodePageIsWindows1251) { EXPECT_EQ(GetACP(), 1251u); }

TEST_F(Win32FileSystemTest, ListsPlainFilesInCaseBlindOrder) {
  for (const char* name : {"b.txt", "A.txt", "c.txt", "noext"}) folder_.AddFile(name);
  folder_.AddFile("readonly", "", FILE_ATTRIBUTE_READONLY);
  folder_.AddFile("hidden", "", FILE_ATTRIBUTE_HIDDEN);
  folder_.AddFile("hidden-readonly", "", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  folder_.AddFile("system", "", FILE_ATTRIBUTE_SYSTEM);
  CreateDirectoryA(folder_.Path("sub").c_str(), nullptr);
  EXPECT_EQ(ListFiles(files_, folder_.Text()),
            (Strings{"A.txt", "b.txt", "c.txt", "noext", "readonly"}));
}

TEST_F(Win32FileSystemTest, ListsCyrillicNamesAlphabeticallyWhateverTheirCase) {
  // Windows-1251: "ябълка", "Вишна", "авокадо", "Банан".
  for (const char* name : {"\xFF\xE1\xFA\xEB\xEA\xE0", "\xC2\xE8\xF8\xED\xE0",
                           "\xE0\xE2\xEE\xEA\xE0\xE4\xEE", "\xC1\xE0\xED\xE0\xED"}) {
    folder_.AddFile(name);
  }
  EXPECT_EQ(ListFiles(files_, folder_.Text()),
            (Strings{"\xE0\xE2\xEE\xEA\xE0\xE4\xEE", "\xC1\xE0\xED\xE0\xED", "\xC2\xE8\xF8\xED\xE0",
                     "\xFF\xE1\xFA\xEB\xEA\xE0"}));
}

TEST_F(Win32FileSystemTest, FolderWithoutFilesShowsThePlaceholder) {
  CreateDirectoryA(folder_.Path("sub").c_str(), nullptr);
  EXPECT_EQ(ListFiles(files_, folder_.Text()), Strings{"none"});
  EXPECT_EQ(ListFiles(files_, folder_.Text() + "missing\\"), Strings{"none"});
}

TEST_F(Win32FileSystemTest, RunConvertsLegacyNamesInPlace) {
  folder_.AddFile("\x8F\xA0.txt", "one");
  folder_.AddFile("\x8F\xE0\xA8\xA2\xA5\xE2", "two");
  folder_.AddFile("plain.txt", "three");
  ConvertFolder();
  EXPECT_EQ(folder_.Names(),
            (std::set<std::string>{"\xCF\xE0.txt", "\xCF\xE0\xE8\xE2\xE5\xE2", "plain.txt"}));
  EXPECT_EQ(folder_.Contents("\xCF\xE0.txt"), "one");
  EXPECT_EQ(window_.entries, (Strings{"plain.txt", "\xCF\xE0.txt", "\xCF\xE0\xE8\xE2\xE5\xE2"}));

  ConvertFolder();  // a second run changes nothing
  EXPECT_EQ(folder_.Names(),
            (std::set<std::string>{"\xCF\xE0.txt", "\xCF\xE0\xE8\xE2\xE5\xE2", "plain.txt"}));
}

TEST_F(Win32FileSystemTest, AnExistingTargetIsNeverReplaced) {
  folder_.AddFile("\x80.txt", "legacy");
  folder_.AddFile("\xC0.txt", "already there");
  ConvertFolder();
  EXPECT_EQ(folder_.Names(), (std::set<std::string>{"\x80.txt", "\xC0.txt"}));
  EXPECT_EQ(folder_.Contents("\x80.txt"), "legacy");
  EXPECT_EQ(folder_.Contents("\xC0.txt"), "already there");
}

TEST_F(Win32FileSystemTest, NamesAnExistingFileOnlyForFiles) {
  folder_.AddFile("file");
  CreateDirectoryA(folder_.Path("sub").c_str(), nullptr);
  EXPECT_TRUE(files_.NamesExistingFile(folder_.Path("file")));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("sub")));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("missing")));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("fil?")));
  EXPECT_FALSE(files_.NamesExistingFile(folder_.Path("*")));
}

}  // namespace
