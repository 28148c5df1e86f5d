// Faults during a run over the Linux file system. Whatever goes wrong, the
// folder keeps every file it held, each under its old name or its new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include "AnsiCodePage.h"
#include "ConversionRun.h"
#include "FolderListing.h"
#include "NameMapping.h"
#include "PosixFileSystem.h"
#include "RecordingWindow.h"
#include "TempFolder.h"

namespace {

// While set, renameat2 answers RENAME_NOREPLACE as a file system without it does.
std::atomic<bool> refuse_no_replace{false};

}  // namespace

// Stands in for the C library's renameat2 in this test program only.
extern "C" int renameat2(int old_folder, const char* old_path, int new_folder, const char* new_path,
                         unsigned int flags) noexcept {
  if (refuse_no_replace && (flags & RENAME_NOREPLACE) != 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(
      syscall(SYS_renameat2, old_folder, old_path, new_folder, new_path, flags));
}

namespace {

using conversion::ListFiles;
using conversion::RecordingWindow;
using conversion::RunConversion;
using platform::PosixFileSystem;
using testing_support::TempFolder;
using NamesWithInodes = std::map<std::string, ino_t>;

// The name a legacy name ends up with on disk.
std::string ConvertedDiskName(const std::string& legacy) {
  return *platform::AnsiCodePage::Windows1251().ToUtf8(conversion::ConvertName(legacy));
}

// Every file of before is in after, under its old name or its converted one,
// and after holds nothing else.
void ExpectEachFileUnderItsOldOrNewName(const NamesWithInodes& before,
                                        const NamesWithInodes& after) {
  std::map<ino_t, std::string> names_after;
  for (const auto& [name, inode] : after) names_after.emplace(inode, name);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [name, inode] : before) {
    ASSERT_TRUE(names_after.count(inode)) << "lost: " << name;
    const std::string& now = names_after[inode];
    EXPECT_TRUE(now == name || now == ConvertedDiskName(name)) << name << " became " << now;
  }
}

class PosixFaultTest : public testing::Test {
 protected:
  void TearDown() override { refuse_no_replace = false; }

  void Browse(const std::string& folder_text) {
    window_.folder_text = folder_text;
    window_.entries = ListFiles(files_, folder_text);
  }

  TempFolder folder_;
  PosixFileSystem files_;
  RecordingWindow window_;
};

TEST_F(PosixFaultTest, WithoutNoReplaceRenamesByLinkAndStillNeverReplaces) {
  refuse_no_replace = true;
  folder_.AddFile("\x80.txt", "legacy");
  folder_.AddFile("\x81.txt", "legacy too");
  folder_.AddFile("Б.txt", "already there");
  const NamesWithInodes before = folder_.NamesWithInodes();
  Browse(folder_.Text());
  RunConversion(window_, files_);
  const NamesWithInodes after = folder_.NamesWithInodes();
  ExpectEachFileUnderItsOldOrNewName(before, after);
  EXPECT_TRUE(after.count("А.txt"));
  EXPECT_EQ(after.at("Б.txt"), before.at("Б.txt"));
  EXPECT_EQ(after.at("\x81.txt"), before.at("\x81.txt"));
}

// The run keeps to the folder it started in: moved away mid-run, it is still
// the one converted, and a folder put in its place is not touched.
TEST_F(PosixFaultTest, FolderMovedMidRunIsStillTheOneConverted) {
  const std::string inner = folder_.Path("inner");
  const std::string moved = folder_.Path("moved");
  const std::vector<std::string> legacy = {"\x80", "\x81", "\x82"};
  std::filesystem::create_directory(inner);
  for (const std::string& name : legacy) std::ofstream(inner + "/" + name) << name;
  const NamesWithInodes before = TempFolder::NamesWithInodesIn(inner);
  Browse(inner + "/");
  NamesWithInodes stand_in;
  int events = 0;
  window_.on_events = [&] {
    if (++events != 2) return;
    std::filesystem::rename(inner, moved);
    std::filesystem::create_directory(inner);
    for (const std::string& name : legacy) std::ofstream(inner + "/" + name) << "stand-in";
    stand_in = TempFolder::NamesWithInodesIn(inner);
  };
  RunConversion(window_, files_);
  const NamesWithInodes after = TempFolder::NamesWithInodesIn(moved);
  ExpectEachFileUnderItsOldOrNewName(before, after);
  for (const std::string& name : legacy) EXPECT_FALSE(after.count(name)) << "left unconverted";
  EXPECT_EQ(TempFolder::NamesWithInodesIn(inner), stand_in);
  // The refreshed list shows what the folder's path now holds.
  EXPECT_EQ(std::set<std::string>(window_.entries.begin(), window_.entries.end()),
            std::set<std::string>(legacy.begin(), legacy.end()));
}

TEST_F(PosixFaultTest, ListedFileRemovedOrReplacedByAFolderMidRun) {
  for (const char* name : {"\x80", "\x81", "\x82", "\x83"}) folder_.AddFile(name);
  Browse(folder_.Text());
  window_.on_events = [&] {
    if (!std::filesystem::exists(folder_.Path("\x82"))) return;
    std::filesystem::remove(folder_.Path("\x82"));
    std::filesystem::remove(folder_.Path("\x83"));
    std::filesystem::create_directory(folder_.Path("\x83"));
  };
  RunConversion(window_, files_);
  const NamesWithInodes after = folder_.NamesWithInodes();
  EXPECT_TRUE(after.count("А") && after.count("Б"));
  EXPECT_FALSE(after.count("В"));
  EXPECT_TRUE(after.count("\x83")) << "a folder is never renamed";
  EXPECT_TRUE(std::filesystem::is_directory(folder_.Path("\x83")));
}

TEST_F(PosixFaultTest, FolderThatRefusesChangesKeepsEveryName) {
  for (const char* name : {"\x80", "\x81"}) folder_.AddFile(name);
  const NamesWithInodes before = folder_.NamesWithInodes();
  // Permissions do not stop root; the immutable flag does.
  const int fd = open(folder_.Text().c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  const bool immutable = geteuid() == 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
  if (!immutable) chmod(folder_.Text().c_str(), 0555);
  if (geteuid() == 0 && !immutable) {
    close(fd);
    GTEST_SKIP() << "as root, only an immutable folder refuses, and this one cannot be made so";
  }
  Browse(folder_.Text());
  const std::vector<std::string> listed = window_.entries;
  RunConversion(window_, files_);
  if (immutable) {
    flags &= ~FS_IMMUTABLE_FL;
    ioctl(fd, FS_IOC_SETFLAGS, &flags);
  } else {
    chmod(folder_.Text().c_str(), 0755);
  }
  close(fd);
  EXPECT_EQ(folder_.NamesWithInodes(), before);
  EXPECT_EQ(window_.entries, listed);
}

// A run killed outright, at any point, leaves each file under one of its names.
TEST_F(PosixFaultTest, KilledMidRunLosesNoFile) {
  constexpr int kFiles = 20'000;
  const std::string legacy_letters = "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7";
  for (int i = 0; i < kFiles; ++i) {
    std::string name;
    for (int n = i; name.size() < 5; n /= 8) name.push_back(legacy_letters[n % 8]);
    close(open(folder_.Path(name + ".txt").c_str(), O_CREAT | O_WRONLY, 0644));
  }
  const NamesWithInodes before = folder_.NamesWithInodes();
  ASSERT_EQ(before.size(), static_cast<std::size_t>(kFiles));

  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int renamed = 0;
    window_.on_events = [&] {
      if (++renamed == 1000) (void)!write(ready[1], "r", 1);  // well into the run
    };
    Browse(folder_.Text());
    RunConversion(window_, files_);
    _exit(0);
  }
  char signal_byte;
  ASSERT_EQ(read(ready[0], &signal_byte, 1), 1);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run should still have been going";

  const NamesWithInodes after = folder_.NamesWithInodes();
  ExpectEachFileUnderItsOldOrNewName(before, after);
  int converted = 0;
  for (const auto& [name, inode] : after) converted += before.count(name) == 0;
  EXPECT_GE(converted, 999);
  EXPECT_LT(converted, kFiles);
}

}  // namespace
