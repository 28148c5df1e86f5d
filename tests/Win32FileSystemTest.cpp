// The Windows file system through the ANSI interface, on real folders, with
// Windows-1251 as the ANSI code page: listing, the whole run, no replacing.
#include "Win32FileSystem.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>

#include "ConversionRun.h"
#include "FolderListing.h"
#include "RecordingWindow.h"

namespace {

using conversion::ListFiles;
using conversion::RecordingWindow;
using conversion::RunConversion;
using platform::Win32FileSystem;
using Strings = std::vector<std::string>;

// A fresh folder under the temporary directory, removed with its files.
class Folder {
 public:
  Folder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int count = 0;
    path_ = std::string(temp) + "zamblix-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++count);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~Folder() {
    for (const std::string& name : Names()) {
      const std::string path = Path(name);
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
    }
    RemoveDirectoryA(path_.c_str());
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string Text() const { return path_ + "\\"; }
  std::string Path(const std::string& name) const { return Text() + name; }

  // Creates a file through the ANSI interface, so its name is read as ANSI.
  void AddFile(const std::string& name, const std::string& contents = "",
               DWORD attributes = FILE_ATTRIBUTE_NORMAL) const {
    const HANDLE file = CreateFileA(Path(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    attributes, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << name;
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
  }

  std::string Contents(const std::string& name) const {
    const HANDLE file = CreateFileA(Path(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    char buffer[256];
    DWORD read = 0;
    ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return std::string(buffer, read);
  }

  // The names FindFirstFileA reads back, without the dot entries.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((Text() + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.insert(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }

 private:
  std::string path_;
};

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
            (Strings{"\xE0\xE2\xEE\xEA\xE0\xE4\xEE", "\xC1\xE0\xED\xE0\xED",
                     "\xC2\xE8\xF8\xED\xE0", "\xFF\xE1\xFA\xEB\xEA\xE0"}));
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
