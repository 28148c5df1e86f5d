// The Linux file system over real temporary folders: what is listed and how it
// is ordered, paths as the disk's bytes, and renames that never replace.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "FolderListing.h"
#include "PosixFileSystem.h"
#include "ScopedVariable.h"
#include "TempFolder.h"

namespace platform {
namespace {

using conversion::ListFiles;
using testing_support::ScopedVariable;
using testing_support::TempFolder;
using Strings = std::vector<std::string>;

// Each test gets a fresh temporary folder and its own PosixFileSystem, fills the folder through
// TempFolder and plain system calls, then checks what the file system reports or leaves on disk.
// Names are given as raw bytes, so UTF-8 names and legacy Windows-1251 ones meet in one folder.
// Listings go through ListFiles, which works over Enumerate, while the attribute test calls
// Enumerate itself. The file system carries state between calls: renames depend on which folder
// was listed last, so the order of calls within a test matters.
class PosixFileSystemTest : public testing::Test {
 protected:
  PosixFileSystem& files() { return *files_; }

  // Declared first, so destroyed last: the file system is gone before the folder is removed from
  // disk.
  TempFolder folder_;

 private:
  // Collation follows the environment's locale; pinned so the order is known.
  const ScopedVariable locale_{"LC_ALL", "bg_BG.UTF-8"};
  // Must stay below locale_: members are built in declaration order, so the constructor already
  // runs under the pinned LC_ALL, and the object is destroyed before the variable is put back.
  const std::unique_ptr<PosixFileSystem> files_ = std::make_unique<PosixFileSystem>();
};

TEST_F(PosixFileSystemTest, ListsInCaseBlindOrder) {
  // Created out of order, so a listing in creation order would not pass. A.txt and a.txt differ
  // only in case and come out capital first, as their bytes 0x41 and 0x61 do.
  for (const char* name : {"b.txt", "A.txt", "c.txt", "noext", "a.txt"}) folder_.AddFile(name);
  EXPECT_EQ(ListFiles(files(), folder_.Text()),
            (Strings{"A.txt", "a.txt", "b.txt", "c.txt", "noext"}));
}

TEST_F(PosixFileSystemTest, ListsCyrillicNamesAlphabeticallyWhateverTheirCase) {
  // UTF-8 names and legacy ones, ordered by what they read as (Ђ follows Г).
  for (const char* name : {"ябълка", "Вишна", "авокадо", "Банан", "\xE3\xF0\xE0\xF5", "\x80\xA1"}) {
    folder_.AddFile(name);
  }
  EXPECT_EQ(ListFiles(files(), folder_.Text()),
            (Strings{"авокадо", "Банан", "Вишна", "\xE3\xF0\xE0\xF5", "\x80\xA1", "ябълка"}));
}

TEST_F(PosixFileSystemTest, ALegacyNameAndTheUtf8SpellingOfItsReadingAreTwoFiles) {
  folder_.AddFile("\xCF\xE0.txt");
  // UTF-8 writes П as the bytes D0 9F, so the legacy name, starting with CF, sorts ahead of this
  // one.
  folder_.AddFile("Па.txt");
  // Read alike, ordered by their bytes.
  EXPECT_EQ(ListFiles(files(), folder_.Text()), (Strings{"\xCF\xE0.txt", "Па.txt"}));
}

// A folder of many batches of the kernel's records, read ahead while earlier
// ones are handled: every file once, and still only files.
TEST_F(PosixFileSystemTest, ListsEveryFileOfALargeFolder) {
  Strings names;
  // Each name is 6 + 200 + 4 = 210 bytes, within the 255 a Linux name may have, and long enough to
  // spread the folder over many reads. Odd numbers get legacy bytes, even ones ASCII.
  for (int i = 0; i < 6'000; ++i) {
    const std::string number = std::to_string(100'000 + i);
    names.push_back(number + std::string(200, i % 2 == 0 ? 'a' : '\xE0') + ".txt");
    folder_.AddFile(names.back());
    // Six folders, at i = 0, 1000 and so on to 5000, are strewn among the files and must not show
    // up in the listing.
    if (i % 1'000 == 0) mkdir(folder_.Path(number + ".d").c_str(), 0755);
  }
  // The six-digit numbers are unique and equally long, so they alone settle the order, and sorting
  // by bytes agrees with the locale's collation.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(ListFiles(files(), folder_.Text()), names);

  // A listing given up halfway, with batches still being read ahead, leaves
  // no folder open, and the next listing is whole.
  struct GivenUp {};
  int seen = 0;
  EXPECT_THROW(files().Enumerate(folder_.Text() + "*.*",
                                 [&](std::string_view, std::uint32_t) {
                                   // The folder holds 6,000 files and six folders, so the 3,000th
                                   // entry comes about midway. The exception has to travel out
                                   // through Enumerate to the caller.
                                   if (++seen == 3'000) throw GivenUp();
                                 }),
               GivenUp);
  // The links in /proc/self/fd give a folder's path without a trailing separator, so it is cut off
  // here for the comparison.
  const std::string folder = folder_.Text().substr(0, folder_.Text().size() - 1);
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // A descriptor whose link cannot be read yields an empty path, which differs from the folder
    // and so does not fail the check.
    EXPECT_NE(std::filesystem::read_symlink(fd.path(), error).string(), folder);
  }
  EXPECT_EQ(ListFiles(files(), folder_.Text()), names);
}

TEST_F(PosixFileSystemTest, ListsOnlyPlainFiles) {
  folder_.AddFile("plain");
  folder_.AddFile("readonly");
  chmod(folder_.Path("readonly").c_str(), 0444);
  folder_.AddFile(".hidden");
  mkdir(folder_.Path("sub").c_str(), 0755);
  // Link targets are relative, so they resolve inside the temporary folder whatever the current
  // directory is.
  symlink("sub", folder_.Path("link-to-folder").c_str());
  symlink("plain", folder_.Path("link-to-file").c_str());
  symlink("nowhere", folder_.Path("dangling").c_str());
  mkfifo(folder_.Path("fifo").c_str(), 0644);
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = folder_.Path("socket");
  // sun_path is a short fixed array, and a long TMPDIR can overflow it; the socket is then left
  // out and the expected list still holds. The strict comparison keeps a zero byte after the path
  // in the zeroed address.
  if (socket_path.size() < sizeof address.sun_path) {
    socket_path.copy(address.sun_path, socket_path.size());
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  // Closing the descriptor does not remove the name bind created, so the socket is still in the
  // folder when it is listed.
  close(sock);

  // Links are judged by what they lead to: the one to a file is listed, while those to a folder or
  // to nothing are dropped.
  EXPECT_EQ(ListFiles(files(), folder_.Text()), (Strings{"link-to-file", "plain", "readonly"}));
}

TEST_F(PosixFileSystemTest, ReportsWindowsAttributes) {
  folder_.AddFile("plain");
  folder_.AddFile(".hidden");
  mkdir(folder_.Path("sub").c_str(), 0755);
  mkdir(folder_.Path(".hidden-sub").c_str(), 0755);
  symlink("sub", folder_.Path("link-to-folder").c_str());
  symlink("plain", folder_.Path("link-to-file").c_str());
  symlink("nowhere", folder_.Path("dangling").c_str());
  mkfifo(folder_.Path("fifo").c_str(), 0644);
  std::map<std::string, std::uint32_t> seen;
  const auto note = [&](std::string_view name, std::uint32_t attributes) {
    // The name arrives as a view; the map builds its own string from it, so the keys stay valid
    // after the callback returns.
    seen.emplace(name, attributes);
  };
  ASSERT_EQ(files().Enumerate(folder_.Text() + "*.*", note), conversion::Enumeration::kWhole);
  using namespace conversion;
  // Enumerate reports everything, "." and ".." included. A leading dot gives kHidden, which
  // combines with kDirectory; a link takes its target's kind; what is neither file nor folder, a
  // dangling link too, is kSystem.
  EXPECT_EQ(seen, (std::map<std::string, std::uint32_t>{{".", kDirectory | kHidden},
                                                        {"..", kDirectory | kHidden},
                                                        {"plain", 0},
                                                        {".hidden", kHidden},
                                                        {"sub", kDirectory},
                                                        {".hidden-sub", kDirectory | kHidden},
                                                        {"link-to-folder", kDirectory},
                                                        {"link-to-file", 0},
                                                        {"dangling", kSystem},
                                                        {"fifo", kSystem}}));
}

TEST_F(PosixFileSystemTest, FolderThatCannotBeListedShowsThePlaceholder) {
  // Has to run before the file is added, since it checks the empty folder. An empty folder, a
  // missing one and a file used as a folder all give the same placeholder.
  EXPECT_EQ(ListFiles(files(), folder_.Text()), Strings{"none"});
  EXPECT_EQ(ListFiles(files(), folder_.Text() + "missing/"), Strings{"none"});
  folder_.AddFile("file");
  EXPECT_EQ(ListFiles(files(), folder_.Text() + "file/"), Strings{"none"});
  EXPECT_EQ(files().Enumerate(folder_.Text() + "*.txt", [](auto, auto) {}),
            conversion::Enumeration::kNone);
}

TEST_F(PosixFileSystemTest, EmptyFolderTextListsTheCurrentDirectory) {
  folder_.AddFile("in-current-directory");
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(folder_.Text().c_str()), 0);
  const conversion::EntryList listed = ListFiles(files(), "");
  // The current directory belongs to the whole process, so it is restored before the result is
  // checked, and later tests do not start in a removed folder.
  ASSERT_EQ(chdir(previous), 0);
  EXPECT_EQ(listed, Strings{"in-current-directory"});
}

TEST_F(PosixFileSystemTest, PathsNameExactlyTheirBytes) {
  mkdir(folder_.Path("Папка").c_str(), 0755);
  mkdir(folder_.Path("Папка/\x8F\xA0").c_str(), 0755);
  // The path mixes encodings: a UTF-8 folder, a legacy one inside it and a UTF-8 file, so no
  // single conversion of the whole path could find it.
  folder_.AddFile("Папка/\x8F\xA0/файл");
  EXPECT_TRUE(files().NamesExistingFile(folder_.Path("Папка/\x8F\xA0/файл")));
  // The Windows-1251 spelling of a UTF-8 name names nothing, and the UTF-8
  // spelling of a legacy one neither.
  EXPECT_FALSE(files().NamesExistingFile(folder_.Text() + "\xCF\xE0\xEF\xEA\xE0/\x8F\xA0/файл"));
  EXPECT_FALSE(files().NamesExistingFile(folder_.Path("Папка/Џ /файл")));
  // A folder is not a file, with or without the trailing separator.
  EXPECT_FALSE(files().NamesExistingFile(folder_.Path("Папка/\x8F\xA0")));
  EXPECT_FALSE(files().NamesExistingFile(folder_.Path("Папка/\x8F\xA0/")));
  EXPECT_FALSE(files().NamesExistingFile(folder_.Text() + "missing"));
  EXPECT_FALSE(files().NamesExistingFile(""));
}

// A rename writes exactly the bytes it is given, legacy or UTF-8, and only
// within one folder.
TEST_F(PosixFileSystemTest, RenamesToExactlyTheNameGivenInTheSameFolder) {
  folder_.AddFile("\x8F\xA0.txt", "dos");
  folder_.AddFile("plain", "plain");
  ASSERT_EQ(mkdir(folder_.Path("sub").c_str(), 0755), 0);
  EXPECT_TRUE(files().Rename(folder_.Text() + "\x8F\xA0.txt", folder_.Text() + "Па.txt"));
  // The byte C0 never occurs in valid UTF-8, so this target shows that the new name is not checked
  // or converted on its way to the disk.
  EXPECT_TRUE(files().Rename(folder_.Text() + "plain", folder_.Text() + "\xC0\x98"));
  EXPECT_FALSE(files().Rename(folder_.Text() + "Па.txt", folder_.Text() + "sub/Па.txt"));
  EXPECT_FALSE(files().Rename(folder_.Text() + "Па.txt", folder_.Path("sub/") + "Па.txt"));
  // The refused moves into sub must leave the file under the name the first rename gave it.
  EXPECT_EQ(folder_.NamesWithInodes().count("Па.txt"), 1u);
  EXPECT_EQ(folder_.NamesWithInodes().count("\xC0\x98"), 1u);
}

TEST_F(PosixFileSystemTest, RenameNeverReplaces) {
  folder_.AddFile("\x80", "old");
  folder_.AddFile("А", "already there");
  // Inodes are compared as well as names: a replacing rename would drop one name and leave the
  // other with the source's inode.
  const auto before = folder_.NamesWithInodes();
  EXPECT_EQ(files().Rename(folder_.Text() + "\x80", folder_.Text() + "А").failure,
            conversion::RenameFailure::kTargetTaken);
  EXPECT_EQ(folder_.NamesWithInodes(), before);
}

TEST_F(PosixFileSystemTest, RenameLeavesTheFileWhenTheNewNameCannotBeWritten) {
  const std::string long_legacy(200, '\x80');
  folder_.AddFile(long_legacy);
  const auto before = folder_.NamesWithInodes();
  std::string long_utf8;  // 400 bytes, past the 255 a Linux name may have
  for (int i = 0; i < 200; ++i) long_utf8 += "А";
  EXPECT_EQ(files().Rename(folder_.Text() + long_legacy, folder_.Text() + long_utf8).failure,
            conversion::RenameFailure::kNameTooLong);
  // A source that does not exist is told apart from a target that cannot be written.
  EXPECT_EQ(files().Rename(folder_.Text() + "\x80missing", folder_.Text() + "Аother").failure,
            conversion::RenameFailure::kGone);
  EXPECT_EQ(folder_.NamesWithInodes(), before);
}

TEST_F(PosixFileSystemTest, ListsFoldersForThePicker) {
  for (const char* name : {"b", "\x8F\xA0", "A", ".hidden", "Яма"}) {
    mkdir(folder_.Path(name).c_str(), 0755);
  }
  symlink("b", folder_.Path("link-to-folder").c_str());
  folder_.AddFile("file");
  // The Bulgarian order puts Cyrillic before Latin.
  EXPECT_EQ(files().ListFolders(folder_.Text()),
            (Strings{"\x8F\xA0", "Яма", "A", "b", "link-to-folder"}));
  // The second argument adds hidden folders, yet "." and ".." stay out of the list.
  EXPECT_EQ(files().ListFolders(folder_.Text(), true),
            (Strings{".hidden", "\x8F\xA0", "Яма", "A", "b", "link-to-folder"}));
  // A folder that cannot be read gives an empty list here, not the "none" entry ListFiles puts in.
  EXPECT_EQ(files().ListFolders(folder_.Text() + "missing/"), Strings{});
  for (const char* name : {"b", "\x8F\xA0", ".hidden", "link-to-folder"}) {
    EXPECT_TRUE(files().NamesExistingFolder(folder_.Path(name))) << name;
  }
  for (const std::string& path : {folder_.Path("file"), folder_.Path("missing"), std::string()}) {
    EXPECT_FALSE(files().NamesExistingFolder(path)) << path;
  }
}

// Looking at folders, as the picker does, changes nothing a run holds to: the
// listed folder swapped for another is still refused, however much was looked
// at since.
TEST_F(PosixFileSystemTest, LookingAtFoldersLeavesTheListedFolderAsItWas) {
  mkdir(folder_.Path("listed").c_str(), 0755);
  const std::string listed = folder_.Text() + "listed/";
  folder_.AddFile("listed/\x80");
  // This listing settles which folder later renames belong to; the swap below has to come after
  // it.
  ASSERT_EQ(ListFiles(files(), listed), Strings{"\x80"});

  std::filesystem::rename(folder_.Path("listed"), folder_.Path("moved"));
  mkdir(folder_.Path("listed").c_str(), 0755);
  // The new folder has the same path and holds the same file name, so only the folder's identity
  // tells it from the listed one.
  folder_.AddFile("listed/\x80");
  EXPECT_TRUE(files().NamesExistingFolder(listed));
  EXPECT_EQ(files().ListFolders(listed), Strings{});
  EXPECT_EQ(files().ListFolders(folder_.Text()), (Strings{"listed", "moved"}));

  // The path exists, but it no longer leads to the folder that was listed, so the rename reports
  // kGone and the file in the new folder keeps its name.
  EXPECT_EQ(files().Rename(listed + "\x80", listed + "А").failure,
            conversion::RenameFailure::kGone);
  EXPECT_TRUE(std::filesystem::exists(folder_.Path("listed/\x80")));
}

// Once listed, a folder is not kept busy: a removable disk can be ejected.
TEST_F(PosixFileSystemTest, KeepsNoFolderOpenOnceListed) {
  folder_.AddFile("\x80");
  const std::string folder = folder_.Path("").substr(0, folder_.Text().size() - 1);
  const auto open_on_folder = [&] {
    int count = 0;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code error;
      // The comparison counts as 1 or 0, so the sum is the number of descriptors open on the
      // folder.
      count += std::filesystem::read_symlink(fd.path(), error).string() == folder;
    }
    return count;
  };
  ListFiles(files(), folder_.Text());
  EXPECT_EQ(open_on_folder(), 0);
  // Asking for a file in the listed folder opens the folder and keeps it open for the renames that
  // follow.
  ASSERT_TRUE(files().NamesExistingFile(folder_.Text() + "\x80"));
  EXPECT_EQ(open_on_folder(), 1) << "held while a run works in it";
  ASSERT_TRUE(files().Rename(folder_.Text() + "\x80", folder_.Text() + "А"));
  // Listing again shows the new name and also lets go of the folder the run held, so the count
  // returns to 0.
  EXPECT_EQ(ListFiles(files(), folder_.Text()), Strings{"А"});
  EXPECT_EQ(open_on_folder(), 0);
}

}  // namespace
}  // namespace platform
