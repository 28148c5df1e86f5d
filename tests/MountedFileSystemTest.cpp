// Runs over real file systems mounted through FUSE, each refusing a part of the
// rename chain: bindfs, fuse2fs and ntfs-3g the no-replace flag, exFAT hard
// links too. Every file ends under one name, its contents whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "LegacyLetterRule.h"
#include "SystemFileSystem.h"
#include "AnsiCodePage.h"
#include "ConversionRun.h"
#include "MountedFolder.h"
#include "NameTable.h"
#include "PosixFileSystem.h"
#include "RecordingWindow.h"

namespace {

using conversion::RecordingWindow;
using conversion::RunConversion;
using testing_support::MountedFolder;
using Kind = MountedFolder::Kind;

// A file's contents and how many names it has.
using Contents = std::pair<std::string, nlink_t>;

struct MountCase {
  Kind kind;
  bool raw_names;   // holds names that are not UTF-8, as Linux programs leave them
  bool hard_links;  // so that a run killed between link and unlink leaves two names
};

const MountCase kMountCases[] = {
    {Kind::kBindfs, true, true},
    {Kind::kFuse2fs, true, true},
    {Kind::kNtfs3g, false, true},
    {Kind::kExfat, false, false},
};

void PrintTo(const MountCase& c, std::ostream* out) { *out << MountedFolder::NameOf(c.kind); }

// A word's DOS-layout form, as a file system of this kind holds it: the bytes
// themselves, or (where only UTF-8 is taken) their Windows-1251 reading.
std::string DosName(const std::string& windows_1251_word, const std::string& extension, bool raw) {
  std::string bytes;
  for (const char letter : windows_1251_word) {
    const auto byte = static_cast<unsigned char>(letter);
    bytes.push_back(static_cast<char>(byte >= 0xC0 ? byte - 0x40 : byte));
  }
  bytes += extension;
  return raw ? bytes : *platform::AnsiCodePage::Windows1251().ToUtf8(bytes);
}

// Every name the folder holds, with its file's contents and link count.
std::map<std::string, Contents> FilesIn(const std::string& folder) {
  std::map<std::string, Contents> files;
  for (const auto& [name, inode] : testing_support::TempFolder::NamesWithInodesIn(folder)) {
    const std::string path = folder + "/" + name;
    struct stat own;
    if (name == "lost+found" || stat(path.c_str(), &own) != 0) continue;
    std::ifstream in(path);
    files[name] = {std::string(std::istreambuf_iterator<char>(in), {}), own.st_nlink};
  }
  return files;
}

void AddFile(const MountedFolder& mount, const std::string& name, const std::string& contents) {
  std::ofstream(mount.Path(name), std::ios::binary) << contents;
}

// Browse, then Convert, over the mount; then every name it holds, seen past
// the mount's caches, with its file's contents and link count. Empty when the
// file system cannot be looked at afresh.
std::map<std::string, Contents> FilesAfterConverting(
    MountedFolder& mount, const conversion::NameRule& name_rule = platform::SystemNameRule()) {
  platform::PosixFileSystem files;
  RecordingWindow window;
  window.Browse(files, mount.Text());
  RunConversion(window, files, name_rule);
  const std::string fresh = mount.FreshView();
  if (fresh.empty()) ADD_FAILURE() << mount.Unavailable();
  return fresh.empty() ? std::map<std::string, Contents>() : FilesIn(fresh);
}

class MountedRunTest : public testing::TestWithParam<MountCase> {};

// A legacy name converted; one whose new name is taken left as it was, with
// the file holding that name; a file under both names (the user's own link,
// or a run killed between the link and the move aside) keeps both: which of
// them the user means to keep is not ours to guess. A private name a stopped
// run left on a file that has its own name goes.
TEST_P(MountedRunTest, ConvertsAndKeepsATakenNameAndADoubleName) {
  const MountCase& c = GetParam();
  MountedFolder mount(c.kind);
  if (!mount.Unavailable().empty()) {
    GTEST_SKIP() << MountedFolder::NameOf(c.kind) << " cannot be mounted: " << mount.Unavailable();
  }
  const std::string contract = DosName("\xC4\xEE\xE3\xEE\xE2\xEE\xF0", ".doc", c.raw_names);
  const std::string act = DosName("\xC0\xEA\xF2", ".txt", c.raw_names);
  const std::string bill = DosName("\xD1\xF7\xE5\xF2", ".txt", c.raw_names);
  AddFile(mount, contract, "contract");
  AddFile(mount, act, "legacy act");
  AddFile(mount, "Акт.txt", "already there");
  std::map<std::string, Contents> expected = {{"Договор.doc", {"contract", 1}},
                                              {act, {"legacy act", 1}},
                                              {"Акт.txt", {"already there", 1}}};
  if (c.hard_links) {
    AddFile(mount, bill, "bill");
    ASSERT_EQ(link(mount.Path(bill).c_str(), mount.Path("Счет.txt").c_str()), 0);
    expected[bill] = {"bill", 2};
    expected["Счет.txt"] = {"bill", 2};
    // A run stopped between the move aside and the unlink: the private name goes.
    AddFile(mount, "Письмо.txt", "letter");
    ASSERT_EQ(link(mount.Path("Письмо.txt").c_str(), mount.Path(".zamblix-aside-7-0").c_str()), 0);
    expected["Письмо.txt"] = {"letter", 1};
  }

  EXPECT_EQ(FilesAfterConverting(mount), expected);
}

// Every form a DOS name reaches a disk in, over each file system: where only
// UTF-8 is taken (NTFS and exFAT, as Windows formats them), every DOS name is a
// reading of its bytes, and each must still end as the word.
TEST_P(MountedRunTest, DosNamesInEveryReadingEndAsTheWordsAndModernNamesStay) {
  const MountCase& c = GetParam();
  MountedFolder mount(c.kind);
  if (!mount.Unavailable().empty()) {
    GTEST_SKIP() << MountedFolder::NameOf(c.kind) << " cannot be mounted: " << mount.Unavailable();
  }
  std::map<std::string, Contents> expected;
  for (const testing_support::NameRow& row : testing_support::NameTable()) {
    if (!c.raw_names && !platform::IsValidUtf8(row.on_disk)) continue;  // refused: EILSEQ
    AddFile(mount, row.on_disk, row.on_disk);
    expected[row.after] = {row.on_disk, 1};
  }
  EXPECT_EQ(FilesAfterConverting(mount), expected);
}

// A legacy name whose new one is longer than the folder takes is left, and
// the run goes on: fuse2fs, handed such a name, turns itself read-only and
// marks its image. NTFS and exFAT count UTF-16 units, so there a name longer
// than that in UTF-8 bytes is converted.
TEST_P(MountedRunTest, NameTooLongForTheFolderIsLeftAndTheRestConverted) {
  const MountCase& c = GetParam();
  MountedFolder mount(c.kind);
  if (!mount.Unavailable().empty()) {
    GTEST_SKIP() << MountedFolder::NameOf(c.kind) << " cannot be mounted: " << mount.Unavailable();
  }
  // 127 letters: 258 bytes as UTF-8 with the extension. 18 words of 7
  // letters: 269 bytes as UTF-8, 147 UTF-16 units.
  const std::string too_long = std::string(127, '\x80') + ".txt";
  std::string phrase;  // in Windows-1251: Договор, 18 times
  for (int word = 0; word < 18; ++word) phrase += word == 0 ? "\xC4\xEE\xE3\xEE\xE2\xEE\xF0" : " \xE4\xEE\xE3\xEE\xE2\xEE\xF0";
  const std::string long_utf8 = DosName(phrase, ".txt", false);
  std::map<std::string, Contents> expected;
  if (c.raw_names) {
    AddFile(mount, too_long, "too long");
    expected[too_long] = {"too long", 1};
  } else {
    AddFile(mount, long_utf8, "long");
    expected[*platform::AnsiCodePage::Windows1251().ToUtf8(phrase + ".txt")] = {"long", 1};
  }
  // Анкета, Сметка, Писмо.
  for (const char* word : {"\xC0\xED\xEA\xE5\xF2\xE0", "\xD1\xEC\xE5\xF2\xEA\xE0", "\xCF\xE8\xF1\xEC\xEE"}) {
    AddFile(mount, DosName(word, ".txt", c.raw_names), word);
    expected[*platform::AnsiCodePage::Windows1251().ToUtf8(std::string(word) + ".txt")] = {word, 1};
  }

  EXPECT_EQ(FilesAfterConverting(mount), expected);
  if (c.kind == Kind::kFuse2fs) {
    EXPECT_EQ(mount.Ext4State(), "clean");
  }
}

// Folders have no hard links, so where the no-replace flag is refused a
// folder claims its new name with an empty folder first: a folder is renamed
// with its contents, and one whose new name is a file, a folder or an empty
// folder (which a plain rename would replace) keeps its name.
TEST_P(MountedRunTest, FolderIsRenamedAndNeverReplacesAFolderOrFile) {
  const MountCase& c = GetParam();
  MountedFolder mount(c.kind);
  if (!mount.Unavailable().empty()) {
    GTEST_SKIP() << MountedFolder::NameOf(c.kind) << " cannot be mounted: " << mount.Unavailable();
  }
  struct Case {
    const char* windows_1251_word;
    const char* taken_by;  // "", "file", "folder" or "empty folder"
  };
  // Архив, Документи, Договор, Писмо.
  const Case cases[] = {{"\xC0\xF0\xF5\xE8\xE2", ""},
                        {"\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xE8", "empty folder"},
                        {"\xC4\xEE\xE3\xEE\xE2\xEE\xF0", "folder"},
                        {"\xCF\xE8\xF1\xEC\xEE", "file"}};
  platform::PosixFileSystem files;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.windows_1251_word);
    const std::string dos = DosName(row.windows_1251_word, "", c.raw_names);
    const std::string word = *platform::AnsiCodePage::Windows1251().ToUtf8(row.windows_1251_word);
    ASSERT_EQ(mkdir(mount.Path(dos).c_str(), 0755), 0);
    AddFile(mount, dos + "/inside.txt", "inside");
    const std::string taken_by = row.taken_by;
    if (taken_by == "file") AddFile(mount, word, "a file");
    if (taken_by.ends_with("folder")) {
      ASSERT_EQ(mkdir(mount.Path(word).c_str(), 0755), 0);
    }
    if (taken_by == "folder") AddFile(mount, word + "/kept.txt", "kept");

    const conversion::RenameResult result = files.Rename(mount.Path(dos), mount.Path(word));

    if (taken_by.empty()) {
      EXPECT_TRUE(result);
      EXPECT_EQ(FilesIn(mount.Path(word)),
                (std::map<std::string, Contents>{{"inside.txt", {"inside", 1}}}));
      continue;
    }
    EXPECT_EQ(result.failure, conversion::RenameFailure::kTargetTaken);
    EXPECT_EQ(FilesIn(mount.Path(dos)),
              (std::map<std::string, Contents>{{"inside.txt", {"inside", 1}}}));
    if (taken_by == "file") {
      std::ifstream in(mount.Path(word));
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a file");
    } else {
      EXPECT_EQ(FilesIn(mount.Path(word)),
                taken_by == "folder" ? (std::map<std::string, Contents>{{"kept.txt", {"kept", 1}}})
                                     : (std::map<std::string, Contents>{}));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, MountedRunTest, testing::ValuesIn(kMountCases),
                         [](const auto& info) { return MountedFolder::NameOf(info.param.kind); });

}  // namespace
