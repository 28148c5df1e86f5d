// Faults during a run over the Linux file system. Whatever goes wrong, the
// folder keeps every file it held, each under its old name or its new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "LegacyLetterRule.h"
#include "SystemFileSystem.h"
#include "AnsiCodePage.h"
#include "ConversionRun.h"
#include "FolderListing.h"
#include "NameMapping.h"
#include "PosixFileSystem.h"
#include "RecordingWindow.h"
#include "RenameNoReplace.h"
#include "TempFolder.h"

namespace {

// How the stand-ins for renameat2, linkat and unlinkat misbehave. The unlink
// faults and the saves fire once; the rest hold for the whole test.
struct Faults {
  int no_replace_error = 0;         // renameat2 refuses RENAME_NOREPLACE with it
  int link_error = 0;               // linkat fails with it, linking nothing
  bool save_onto_old_name = false;  // once linked, an editor saves a new file onto the old name
  bool link_links_nothing = false;  // linkat answers success, having linked nothing
  bool link_makes_another_file = false;  // as that, and the new name holds another file
  // An editor saves a new file onto this name just before a call unlinks it
  // or moves it away.
  const char* save_before_it_goes = nullptr;
  // The files belong to another user and the caller may not own them
  // (no CAP_FOWNER), so protected_hardlinks may be why a link is refused.
  bool files_of_another_user = false;
  bool unlink_reports_enoent = false;  // unlinkat unlinks, then answers ENOENT, as NFS may
  int unlink_error = 0;                // unlinkat fails with it, unlinking nothing
  int interruptions = 0;               // so many calls fail with EINTR first
  // renameat2 refuses the flag before it sees a taken target, as when
  // another machine made that name
  bool target_unseen = false;
  int listing_interruptions = 0;    // so many getdents64 calls fail with EINTR first
  bool listing_breaks_off = false;  // each listing's second batch fails with EIO
  // The folder is on a FUSE file system, whose server answers for each call.
  bool fuse = false;
  bool looking_aside_fails = false;  // statx of a private name that exists fails with EIO
  bool unlink_does_nothing = false;  // unlinkat answers success, having unlinked nothing, once
  int plain_renames_doing_nothing = 0;  // so many renameat2 calls without flags answer success
  bool no_replace_does_nothing = false;  // renameat2 with RENAME_NOREPLACE answers success
  // Once a name is moved aside, the disk turns read-only (remounted so).
  bool read_only_once_aside = false;
  bool unlink_refused = false;  // every unlinkat fails with EACCES, as an SFTP server may
  // A plain rename fails with EIO, having deleted its source (a FAT driver's bug).
  bool rename_loses_source = false;
  // A plain rename refuses a name that holds a file, as some FAT drivers do.
  bool rename_refuses_taken_name = false;
};
Faults faults;

// Whether a stand-in was handed a name longer than any folder here takes.
bool touched_too_long_name = false;

void NoteName(const char* path) {
  const char* last = std::strrchr(path, '/');
  if (std::strlen(last == nullptr ? path : last + 1) > NAME_MAX) touched_too_long_name = true;
}

// An editor's atomic save: a new file written aside, then renamed over name.
void SaveOnto(int folder, const char* name) {
  const std::string saving = std::string(name) + ".saving";
  const int fd = openat(folder, saving.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  (void)!write(fd, "saved", 5);
  close(fd);
  syscall(SYS_renameat2, folder, saving.c_str(), folder, name, 0);
}

void SaveIfItGoes(int folder, const char* path) {
  if (faults.save_before_it_goes == nullptr || std::strcmp(path, faults.save_before_it_goes) != 0) {
    return;
  }
  faults.save_before_it_goes = nullptr;
  SaveOnto(folder, path);
}

// Sets or clears CAP_FOWNER in this thread's effective set.
bool SetMayOwnAnyFile(bool may) {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned bit = 1u << (CAP_FOWNER % 32);
  if (may) {
    data[CAP_FOWNER / 32].effective |= bit;
  } else {
    data[CAP_FOWNER / 32].effective &= ~bit;
  }
  return syscall(SYS_capset, &header, data) == 0;
}

bool Interrupted() {
  if (faults.interruptions == 0) return false;
  --faults.interruptions;
  errno = EINTR;
  return true;
}

int Fail(int error) {
  errno = error;
  return -1;
}

bool read_only = false;  // set once a name went aside with read_only_once_aside

bool IsAside(const char* path) {
  const char* last = std::strrchr(path, '/');
  return std::strncmp(last == nullptr ? path : last + 1, ".zamblix-aside-", 15) == 0;
}

}  // namespace

// These stand in for the C library's calls in this test program only.
extern "C" int renameat2(int old_folder, const char* old_path, int new_folder, const char* new_path,
                         unsigned int flags) noexcept {
  NoteName(old_path);
  NoteName(new_path);
  if (Interrupted()) return -1;
  if (read_only) return Fail(EROFS);
  if (flags == 0) SaveIfItGoes(old_folder, old_path);
  if (flags == 0 && faults.plain_renames_doing_nothing > 0) {
    --faults.plain_renames_doing_nothing;
    return 0;
  }
  if (flags == 0 && faults.rename_refuses_taken_name) {
    struct stat taken;
    if (fstatat(new_folder, new_path, &taken, AT_SYMLINK_NOFOLLOW) == 0) return Fail(EEXIST);
  }
  if (flags == 0 && faults.rename_loses_source) {
    syscall(SYS_unlinkat, old_folder, old_path, 0);
    return Fail(EIO);
  }
  if (faults.no_replace_does_nothing && (flags & RENAME_NOREPLACE) != 0) return 0;
  if (faults.no_replace_error != 0 && (flags & RENAME_NOREPLACE) != 0) {
    // The kernel itself refuses a taken target before the file system is asked.
    struct stat taken;
    if (!faults.target_unseen && fstatat(new_folder, new_path, &taken, AT_SYMLINK_NOFOLLOW) == 0) {
      return Fail(EEXIST);
    }
    return Fail(faults.no_replace_error);
  }
  const int result =
      static_cast<int>(syscall(SYS_renameat2, old_folder, old_path, new_folder, new_path, flags));
  if (result == 0 && faults.read_only_once_aside && IsAside(new_path)) read_only = true;
  return result;
}

extern "C" int linkat(int old_folder, const char* old_path, int new_folder, const char* new_path,
                      int flags) noexcept {
  NoteName(old_path);
  NoteName(new_path);
  if (Interrupted()) return -1;
  if (read_only) return Fail(EROFS);
  if (faults.link_error != 0) return Fail(faults.link_error);
  if (faults.link_links_nothing) return 0;
  if (faults.link_makes_another_file) {
    const int fd = openat(new_folder, new_path, O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd == -1) return -1;
    (void)!write(fd, "another file", 12);
    close(fd);
    return 0;
  }
  const int result =
      static_cast<int>(syscall(SYS_linkat, old_folder, old_path, new_folder, new_path, flags));
  if (result == 0 && std::exchange(faults.save_onto_old_name, false)) {
    SaveOnto(old_folder, old_path);
  }
  return result;
}

extern "C" int statx(int folder, const char* path, int flags, unsigned int mask,
                     struct statx* into) noexcept {
  const int result = static_cast<int>(syscall(SYS_statx, folder, path, flags, mask, into));
  if (result == 0 && faults.looking_aside_fails && IsAside(path)) return Fail(EIO);
  return result;
}

extern "C" int fstatfs(int folder, struct statfs* into) noexcept {
  const int result = static_cast<int>(syscall(SYS_fstatfs, folder, into));
  if (result == 0 && faults.fuse) into->f_type = 0x65735546;
  return result;
}

extern "C" ssize_t getdents64(int folder, void* buffer, size_t length) noexcept {
  static std::atomic<int> batches{0};
  if (faults.listing_interruptions > 0) {
    --faults.listing_interruptions;
    return Fail(EINTR);
  }
  if (faults.listing_breaks_off && ++batches % 2 == 0) return Fail(EIO);
  return syscall(SYS_getdents64, folder, buffer, length);
}

extern "C" int unlinkat(int folder, const char* path, int flags) noexcept {
  NoteName(path);
  if (Interrupted()) return -1;
  if (read_only) return Fail(EROFS);
  SaveIfItGoes(folder, path);
  if (faults.unlink_refused) return Fail(EACCES);
  if (std::exchange(faults.unlink_does_nothing, false)) return 0;
  if (faults.unlink_error != 0) return Fail(std::exchange(faults.unlink_error, 0));
  const int result = static_cast<int>(syscall(SYS_unlinkat, folder, path, flags));
  if (result == 0 && std::exchange(faults.unlink_reports_enoent, false)) return Fail(ENOENT);
  return result;
}

namespace {

const testing_support::LegacyLetterRule legacy_letter_rule;

using conversion::RecordingWindow;
using conversion::RenameFailure;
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
  void TearDown() override {
    faults = {};
    read_only = false;
    touched_too_long_name = false;
    SetMayOwnAnyFile(true);
  }

  TempFolder folder_;
  PosixFileSystem files_;
  RecordingWindow window_;
};

// One step of the rename chain going wrong, what the folder must hold after a
// run, and what the run must say of each name it left: every file there, with
// its contents, under the names said.
struct ChainCase {
  const char* label;
  Faults faults;
  bool left_under_both_names;                // as the user's own link, or a run killed between link and move aside
  std::map<std::string, std::string> after;  // name, contents; any private name as kAside
  RenameFailure first_left = RenameFailure::kNone;  // what is said of the first legacy name
  // The folder also holds a legacy name whose new one is longer than the
  // folder takes; it must stay, untouched by any call.
  bool too_long_name = false;
  RenameFailure second_left = RenameFailure::kTargetTaken;  // of the second, whose name is taken
  // A run stopped before its rename left the first name's new one claimed
  // by an empty file.
  bool claimed_by_a_stopped_run = false;
};

const std::string kTooLong = std::string(127, '\x82') + ".txt";  // 258 bytes once converted
const std::string kAside = ".zamblix-aside-*";

const std::map<std::string, std::string> kRenamed = {
    {"А.txt", "legacy"}, {"\x81.txt", "legacy too"}, {"Б.txt", "already there"}};
const std::map<std::string, std::string> kKept = {
    {"\x80.txt", "legacy"}, {"\x81.txt", "legacy too"}, {"Б.txt", "already there"}};
const std::map<std::string, std::string> kRenamedAndAside = {{"А.txt", "legacy"},
                                                             {kAside, "legacy"},
                                                             {"\x81.txt", "legacy too"},
                                                             {"Б.txt", "already there"}};
const std::map<std::string, std::string> kUnderBothNames = {{"\x80.txt", "legacy"},
                                                            {"А.txt", "legacy"},
                                                            {"\x81.txt", "legacy too"},
                                                            {"Б.txt", "already there"}};
const std::map<std::string, std::string> kLostFirst = {{"\x81.txt", "legacy too"},
                                                       {"Б.txt", "already there"}};

using enum RenameFailure;

const ChainCase kChainCases[] = {
    {"FlagRefused", {.no_replace_error = EINVAL}, false, kRenamed},
    {"FlagUnknownToTheKernel", {.no_replace_error = ENOSYS}, false, kRenamed},
    {"CallsInterrupted", {.no_replace_error = EINVAL, .interruptions = 4}, false, kRenamed},
    {"UnlinkAnswersEnoentAfterItHappened",
     {.no_replace_error = EINVAL, .unlink_reports_enoent = true},
     false,
     kRenamed},
    // The private name that could not go is said, and the next run lets it go.
    {"UnlinkFailsAndTheFileIsSaidUnderBothNames",
     {.no_replace_error = EINVAL, .unlink_error = EIO},
     false,
     kRenamedAndAside,
     kUnderSeveralNames},
    {"FileSavedOntoTheOldNameMeanwhileIsKept",
     {.no_replace_error = EINVAL, .save_onto_old_name = true},
     false,
     {{"А.txt", "legacy"},
      {"\x80.txt", "saved"},
      {"\x81.txt", "legacy too"},
      {"Б.txt", "already there"}}},
    {"FileSavedOntoTheOldNameJustBeforeItGoesIsKept",
     {.no_replace_error = EINVAL, .save_before_it_goes = "\x80.txt"},
     false,
     {{"А.txt", "legacy"},
      {"\x80.txt", "saved"},
      {"\x81.txt", "legacy too"},
      {"Б.txt", "already there"}}},
    {"LinkThatLinkedNothingIsNotTrusted",
     {.no_replace_error = EINVAL, .link_links_nothing = true},
     false,
     kKept,
     kRefused},
    {"LinkThatMadeAnotherFileIsNotTrusted",
     {.no_replace_error = EINVAL, .link_makes_another_file = true},
     false,
     {{"\x80.txt", "legacy"},
      {"А.txt", "another file"},
      {"\x81.txt", "legacy too"},
      {"Б.txt", "already there"}},
     kRefused},
    {"NameTooLongForTheFolderIsLeftUntouched",
     {.no_replace_error = EINVAL},
     false,
     kRenamed,
     kNone,
     true},
    // Which of its two names the user means to keep is not the run's to guess.
    {"UnderBothNamesIsSaidAndKept",
     {},
     true,
     kUnderBothNames,
     kUnderSeveralNames},
    {"UnderBothNamesIsSaidAndKeptWithoutTheFlag",
     {.no_replace_error = EINVAL},
     true,
     kUnderBothNames,
     kUnderSeveralNames},
    {"NoHardLinks", {.no_replace_error = EINVAL, .link_error = EPERM}, false, kRenamed},
    {"NoHardLinksNorATakenTargetSeenFirst",
     {.no_replace_error = EINVAL, .link_error = EPERM, .target_unseen = true},
     false,
     kRenamed},
    {"NoHardLinksNorTheFlag",
     {.no_replace_error = EOPNOTSUPP, .link_error = EOPNOTSUPP},
     false,
     kRenamed},
    // EPERM here may be protected_hardlinks, not a file system without links:
    // no plain rename, which could replace a file made under the new name.
    {"LinkRefusedForAnotherUsersFileKeepsItsName",
     {.no_replace_error = EINVAL, .link_error = EPERM, .files_of_another_user = true},
     false,
     kKept,
     kNoPermission},
    // Faults of a server that answers for what it did not do: each step is
    // looked at, and what the names hold is what is said.
    {"LookingAtThePrivateNameFails",
     {.no_replace_error = EINVAL, .looking_aside_fails = true},
     false,
     kRenamedAndAside,
     kUnderSeveralNames},
    {"UnlinkThatDidNothing",
     {.no_replace_error = EINVAL, .unlink_does_nothing = true},
     false,
     kRenamedAndAside,
     kUnderSeveralNames},
    {"MoveAsideThatDidNothingIsRolledBack",
     {.no_replace_error = EINVAL, .plain_renames_doing_nothing = 1},
     false,
     kKept,
     kRefused},
    {"RenameThatDidNothingOnFuse",
     {.fuse = true, .no_replace_does_nothing = true},
     false,
     kKept,
     kRefused,
     false,
     kRefused},
    {"DiskTurnsReadOnlyOnceAside",
     {.no_replace_error = EINVAL, .read_only_once_aside = true},
     false,
     kRenamedAndAside,
     kUnderSeveralNames},
    {"ServerRefusesEveryDelete",
     {.no_replace_error = EINVAL, .unlink_refused = true},
     false,
     kRenamedAndAside,
     kUnderSeveralNames},
    // A FAT driver's plain rename that deletes its source: the file lost is
    // said, and the run stops there.
    {"RenameThatLosesItsSourceStopsTheRun",
     {.no_replace_error = EINVAL, .link_error = EPERM, .rename_loses_source = true},
     false,
     kLostFirst,
     kMissing},
    {"NoHardLinksAndTheNameAStoppedRunClaimed",
     {.no_replace_error = EINVAL, .link_error = EPERM, .fuse = true},
     false,
     kRenamed,
     kNone,
     false,
     kTargetTaken,
     true},
    {"NoHardLinksAndNoRenameOntoATakenName",
     {.no_replace_error = EINVAL, .link_error = EPERM, .rename_refuses_taken_name = true},
     false,
     kKept,
     kRefused},
};

void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.label; }

class RenameChainTest : public PosixFaultTest, public testing::WithParamInterface<ChainCase> {
 protected:
  // Every name of the folder with its file's contents, private names as
  // kAside; fails where a file has more names than expected.
  std::map<std::string, std::string> FilesAfter(std::size_t names_per_file) {
    std::map<std::string, std::string> after;
    for (const auto& [name, inode] : folder_.NamesWithInodes()) {
      std::ifstream in(folder_.Path(name));
      const std::string shown = platform::IsAsideName(name) ? kAside : name;
      after[shown].assign(std::istreambuf_iterator<char>(in), {});
      struct stat own;
      EXPECT_EQ(stat(folder_.Path(name).c_str(), &own), 0);
      EXPECT_LE(own.st_nlink, names_per_file) << name << " has another name too";
    }
    return after;
  }
};

TEST_P(RenameChainTest, EveryFileEndsUnderTheNamesSaidWithItsContents) {
  const ChainCase& c = GetParam();
  folder_.AddFile("\x80.txt", "legacy");
  folder_.AddFile("\x81.txt", "legacy too");
  folder_.AddFile("Б.txt", "already there");
  std::map<std::string, std::string> expected = c.after;
  if (c.too_long_name) {
    folder_.AddFile(kTooLong, "long");
    expected[kTooLong] = "long";
  }
  if (c.left_under_both_names) {
    ASSERT_EQ(link(folder_.Path("\x80.txt").c_str(), folder_.Path("А.txt").c_str()), 0);
  }
  if (c.claimed_by_a_stopped_run) {
    folder_.AddFile("А.txt", "");
    const timespec claimed[2] = {{315532800, 0}, {315532800, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder_.Path("А.txt").c_str(), claimed, 0), 0);
  }
  if (c.faults.files_of_another_user) {
    for (const char* name : {"\x80.txt", "\x81.txt"}) {
      ASSERT_EQ(chown(folder_.Path(name).c_str(), 65534, 65534), 0);
    }
    if (!SetMayOwnAnyFile(false)) GTEST_SKIP() << "CAP_FOWNER cannot be given up here";
  }
  window_.Browse(files_, folder_.Text());
  faults = c.faults;
  const std::optional<conversion::RunOutcome> outcome =
      RunConversion(window_, files_, legacy_letter_rule);
  faults = {};
  read_only = false;
  SetMayOwnAnyFile(true);
  EXPECT_FALSE(touched_too_long_name) << "a call was handed a name longer than the folder takes";

  const bool several = expected.count(kAside) || c.left_under_both_names;
  EXPECT_EQ(FilesAfter(several ? 2 : 1), expected);
  ASSERT_TRUE(outcome);
  std::map<std::string, RenameFailure> said;
  for (const conversion::LeftName& left : outcome->left) said[left.name] = left.why.failure;
  std::map<std::string, RenameFailure> expected_said;
  if (c.first_left != kNone) expected_said["\x80.txt"] = c.first_left;
  if (c.second_left != kNone) expected_said["\x81.txt"] = c.second_left;
  if (c.too_long_name) expected_said[kTooLong] = kNameTooLong;
  EXPECT_EQ(said, expected_said);
  EXPECT_EQ(outcome->stopped, c.first_left == kMissing);
  EXPECT_EQ(outcome->renamed, (c.first_left == kNone ? 1 : 0));

  // The next run, with nothing going wrong, leaves no private name and no
  // file under two names it made.
  if (expected.count(kAside)) {
    window_.Browse(files_, folder_.Text());
    RunConversion(window_, files_, legacy_letter_rule);
    expected.erase(kAside);
    EXPECT_EQ(FilesAfter(1), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, RenameChainTest, testing::ValuesIn(kChainCases),
                         [](const auto& info) { return std::string(info.param.label); });

// With no folder chosen, a name in the working folder is measured as well.
TEST_F(PosixFaultTest, ANameTooLongForTheWorkingFolderIsHandedToNoCall) {
  folder_.AddFile(kTooLong, "long");
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_.Text());
  const conversion::RenameResult result = files_.Rename(kTooLong, ConvertedDiskName(kTooLong));
  std::filesystem::current_path(previous);
  EXPECT_EQ(result.failure, RenameFailure::kNameTooLong);
  EXPECT_FALSE(touched_too_long_name);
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
  window_.Browse(files_, inner + "/");
  NamesWithInodes stand_in;
  int events = 0;
  window_.on_events = [&] {
    if (++events != 2) return;
    std::filesystem::rename(inner, moved);
    std::filesystem::create_directory(inner);
    for (const std::string& name : legacy) std::ofstream(inner + "/" + name) << "stand-in";
    stand_in = TempFolder::NamesWithInodesIn(inner);
  };
  RunConversion(window_, files_, legacy_letter_rule);
  const NamesWithInodes after = TempFolder::NamesWithInodesIn(moved);
  ExpectEachFileUnderItsOldOrNewName(before, after);
  for (const std::string& name : legacy) EXPECT_FALSE(after.count(name)) << "left unconverted";
  EXPECT_EQ(TempFolder::NamesWithInodesIn(inner), stand_in);
  // The refreshed list shows what the folder's path now holds.
  EXPECT_EQ(std::set<std::string>(window_.entries.begin(), window_.entries.end()),
            std::set<std::string>(legacy.begin(), legacy.end()));
}

// A folder swapped for a link to another between Browse and Convert: the run
// renames nothing there, and the refreshed list shows what the text names now.
TEST_F(PosixFaultTest, FolderSwappedForALinkAfterBrowseIsNotConverted) {
  const std::string chosen = folder_.Path("chosen");
  const std::string elsewhere = folder_.Path("elsewhere");
  for (const std::string& folder : {chosen, elsewhere}) {
    std::filesystem::create_directory(folder);
    for (const char* name : {"\x80", "\x81"}) std::ofstream(folder + "/" + name) << name;
  }
  std::ofstream(elsewhere + "/only here") << "";
  window_.Browse(files_, chosen + "/");
  std::filesystem::rename(chosen, folder_.Path("chosen-before"));
  std::filesystem::create_directory_symlink(elsewhere, chosen);
  const NamesWithInodes chosen_before =
      TempFolder::NamesWithInodesIn(folder_.Path("chosen-before"));
  const NamesWithInodes elsewhere_before = TempFolder::NamesWithInodesIn(elsewhere);

  RunConversion(window_, files_, legacy_letter_rule);
  EXPECT_EQ(TempFolder::NamesWithInodesIn(elsewhere), elsewhere_before);
  EXPECT_EQ(TempFolder::NamesWithInodesIn(folder_.Path("chosen-before")), chosen_before);
  EXPECT_EQ(std::set<std::string>(window_.entries.begin(), window_.entries.end()),
            (std::set<std::string>{"\x80", "\x81", "only here"}));
}

// A listing the file system breaks off partway says so, in the list's
// notice and in the run's report; one a signal interrupts reads on.
TEST_F(PosixFaultTest, AListingThatBreaksOffSaysSoAndAnInterruptedOneReadsOn) {
  // More names than one batch of the kernel's records holds (some 8,000).
  constexpr std::size_t kFiles = 12000;
  const int descriptor = open(folder_.Text().c_str(), O_RDONLY | O_DIRECTORY);
  for (std::size_t i = 0; i < kFiles; ++i) {
    close(openat(descriptor, std::to_string(i).c_str(), O_CREAT | O_WRONLY, 0644));
  }
  close(descriptor);
  bool read_whole = false;
  faults.listing_interruptions = 3;
  EXPECT_EQ(conversion::ListFiles(files_, folder_.Text(), &read_whole).size(), kFiles);
  EXPECT_TRUE(read_whole);

  faults.listing_breaks_off = true;
  const std::size_t listed = conversion::ListFiles(files_, folder_.Text(), &read_whole).size();
  EXPECT_FALSE(read_whole);
  EXPECT_GT(listed, 0u);
  EXPECT_LT(listed, kFiles);
  window_.Browse(files_, folder_.Text());
  EXPECT_FALSE(window_.listed_whole);
  // The folder read whole again after the run: the files the list the run
  // went through never reached may still be unconverted.
  faults.listing_breaks_off = false;
  const std::optional<conversion::RunOutcome> outcome =
      RunConversion(window_, files_, legacy_letter_rule);
  ASSERT_TRUE(outcome);
  EXPECT_FALSE(outcome->read_whole);
  EXPECT_EQ(window_.entries.size(), kFiles);
}

TEST_F(PosixFaultTest, ListedFileRemovedOrReplacedByAFolderMidRun) {
  for (const char* name : {"\x80", "\x81", "\x82", "\x83"}) folder_.AddFile(name);
  window_.Browse(files_, folder_.Text());
  window_.on_events = [&] {
    if (!std::filesystem::exists(folder_.Path("\x82"))) return;
    std::filesystem::remove(folder_.Path("\x82"));
    std::filesystem::remove(folder_.Path("\x83"));
    std::filesystem::create_directory(folder_.Path("\x83"));
  };
  RunConversion(window_, files_, legacy_letter_rule);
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
  window_.Browse(files_, folder_.Text());
  const conversion::EntryList listed = window_.entries;
  RunConversion(window_, files_, legacy_letter_rule);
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
    window_.Browse(files_, folder_.Text());
    RunConversion(window_, files_, legacy_letter_rule);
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
