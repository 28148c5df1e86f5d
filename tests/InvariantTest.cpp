// Seeded random folders of every kind of entry, converted twice: nothing is
// lost, replaced or changed but names, no modern UTF-8 name changes, and each
// DOS or Windows name, raw or in any reading of its bytes, either ends as the
// UTF-8 it stands for or has a reason to stay.
// ZAMBLIX_SEED replays one folder; ZAMBLIX_FOLDERS sets how many are made.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "LegacyLetterRule.h"
#include "AnsiCodePage.h"
#include "ConversionRun.h"
#include "NameMapping.h"
#include "PosixFileSystem.h"
#include "NameTable.h"
#include "RecordingWindow.h"
#include "TempFolder.h"

namespace {

using conversion::ConvertName;
using conversion::RecordingWindow;
using platform::AnsiCodePage;
using platform::PosixFileSystem;
using testing_support::TempFolder;

const AnsiCodePage& cp = AnsiCodePage::Windows1251();

// What an entry of the folder is, and what the file holds.
struct Entry {
  enum class Kind { kFile, kFolder, kFifo, kLink } kind;
  std::string contents;  // of a file; the target of a link
};

using Snapshot = std::map<ino_t, std::pair<std::string, Entry>>;  // inode to name, entry

// DOS bytes as each Linux reading of them spells them.
std::string ReadThrough(const std::string& dos_bytes, const char* encoding) {
  static std::map<std::string, std::vector<std::string>> tables;
  auto& table = tables[encoding];
  if (table.empty()) table = testing_support::ReadingTable(encoding);
  return testing_support::ReadThrough(dos_bytes, table);
}

class FolderMaker {
 public:
  FolderMaker(unsigned seed, const TempFolder& folder) : random_(seed), folder_(folder) {}

  void Make() {
    const int count = Pick(4, 24);
    for (int i = 0; i < count; ++i) MakeOne(i);
  }

  // The DOS bytes each name made as a reading of them stands for.
  const std::map<std::string, std::string>& Readings() const { return readings_; }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Raw bytes that are never valid UTF-8: the first is a stray continuation byte.
  std::string LegacyName(int length) {
    std::string name(1, static_cast<char>(Pick(0x80, 0xBF)));
    for (int i = 1; i < length; ++i) {
      const int roll = Pick(0, 9);
      name.push_back(roll < 7   ? static_cast<char>(Pick(0x80, 0xBF))
                     : roll < 9 ? static_cast<char>(Pick('a', 'z'))
                                : static_cast<char>(Pick(0xC0, 0xFF)));
    }
    return name;
  }

  // A DOS word of two letters or more, as CP437 would not read it as a
  // Windows reading too (a word of ¬, « and » alone).
  std::string DosWord() {
    for (;;) {
      std::string word;
      const int length = Pick(2, 8);
      bool both_ways = true;
      for (int i = 0; i < length; ++i) {
        const int byte = Pick(0x80, 0xBF);
        both_ways = both_ways && (byte == 0xAA || byte == 0xAE || byte == 0xAF);
        word.push_back(static_cast<char>(byte));
      }
      if (!both_ways) return word;
    }
  }

  void File(const std::string& name, const std::string& contents, mode_t mode = 0644) {
    std::ofstream(folder_.Path(name), std::ios::binary) << contents;
    chmod(folder_.Path(name).c_str(), mode);
  }

  void MakeOne(int index) {
    const std::string tag = std::to_string(index);
    const std::string legacy = LegacyName(Pick(1, 8)) + tag;
    switch (Pick(0, 13)) {
      case 0:  // the converted form is already taken
        File(legacy, tag);
        if (const auto taken = cp.ToUtf8(ConvertName(legacy))) File(*taken, tag + "taken");
        break;
      case 1:  // names apart only in letter case, read as Windows-1251
        File("\x80" + tag, tag);
        File("\x90" + tag, tag + "case");
        break;
      case 2:
        File("." + legacy, tag);
        break;
      case 3:
        mkdir(folder_.Path(legacy).c_str(), 0755);
        break;
      case 4:
        mkfifo(folder_.Path(legacy).c_str(), 0644);
        break;
      case 5:
        symlink("/", folder_.Path(legacy).c_str());
        break;
      case 6:
        symlink("nowhere", folder_.Path(legacy).c_str());
        break;
      case 7:
        File(legacy, tag, 0444);
        break;
      case 8:  // too long for the file system once written in UTF-8
        File(LegacyName(1) + std::string(Pick(128, 200), '\xA0') + tag, tag);
        break;
      case 9: {  // modern UTF-8, much of it in the bytes the rule would move
        static const std::vector<std::string> kModern = [] {
          std::vector<std::string> modern;
          for (const auto& row : testing_support::NameTable()) {
            if (row.after == row.on_disk) modern.push_back(row.on_disk);
          }
          return modern;
        }();
        File(tag + kModern[Pick(0, static_cast<int>(kModern.size()) - 1)], tag);
        break;
      }
      case 10:  // a character Windows-1251 lacks
        File("日本" + tag, tag);
        break;
      case 11: {
        File(legacy, tag);
        symlink(legacy.c_str(), folder_.Path("\xA0link" + tag).c_str());
        break;
      }
      case 12: {  // a DOS word as Windows, Russian DOS settings or an archiver read it
        static const char* const kReadings[] = {"CP1251", "CP866", "CP437"};
        const std::string dos_bytes = DosWord() + " " + tag;
        const std::string name = ReadThrough(dos_bytes, kReadings[Pick(0, 2)]);
        if (readings_.emplace(name, dos_bytes).second) File(name, tag);
        break;
      }
      default:
        File(legacy, tag);
        break;
    }
  }

  std::mt19937 random_;
  const TempFolder& folder_;
  std::map<std::string, std::string> readings_;
};

Snapshot Take(const TempFolder& folder) {
  Snapshot snapshot;
  for (const auto& [name, inode] : folder.NamesWithInodes()) {
    const std::string path = folder.Path(name);
    struct stat own;
    lstat(path.c_str(), &own);
    Entry entry{Entry::Kind::kFile, ""};
    if (S_ISDIR(own.st_mode)) {
      entry.kind = Entry::Kind::kFolder;
    } else if (S_ISFIFO(own.st_mode)) {
      entry.kind = Entry::Kind::kFifo;
    } else if (S_ISLNK(own.st_mode)) {
      entry.kind = Entry::Kind::kLink;
      char target[4096];
      const ssize_t length = readlink(path.c_str(), target, sizeof target);
      entry.contents.assign(target, length > 0 ? length : 0);
    } else {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream contents;
      contents << in.rdbuf();
      entry.contents = contents.str();
    }
    snapshot.emplace(inode, std::make_pair(name, entry));
  }
  return snapshot;
}

// The UTF-8 name a listed file must end as under the rule for single letters
// (which names change is the naming rule's own test): a raw name becomes the
// Windows-1251 reading of the byte rule's result; nothing when it has none.
std::optional<std::string> Target(const std::string& name) {
  return cp.ToUtf8(ConvertName(name));
}

// Why a listed file that has a target may keep its old name; nothing when it must not.
std::optional<std::string> ReasonToStay(const std::optional<std::string>& target,
                                        const Snapshot& after, ino_t inode) {
  if (!target) return "no Windows-1251 reading";
  if (target->size() > 255) return "too long in UTF-8";
  for (const auto& [other, named] : after) {
    if (other != inode && named.first == *target) return "the new name is taken";
  }
  return std::nullopt;
}

unsigned EnvOr(const char* variable, unsigned fallback) {
  const char* value = std::getenv(variable);
  return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

void CheckOneFolder(unsigned seed) {
  SCOPED_TRACE("ZAMBLIX_SEED=" + std::to_string(seed));
  TempFolder outer;
  outer.AddFile("outside", "untouched");
  TempFolder folder(outer.Text());  // the folder under test, beside "outside"
  FolderMaker maker(seed, folder);
  maker.Make();
  const auto outside_before = outer.NamesWithInodes();

  PosixFileSystem files;
  RecordingWindow window;
  window.Browse(files, folder.Text());
  const std::set<std::string> listed(window.entries.begin(), window.entries.end());
  const Snapshot before = Take(folder);
  conversion::RunConversion(window, files, testing_support::LegacyLetterRule());
  const Snapshot after = Take(folder);

  ASSERT_EQ(after.size(), before.size()) << "the folder lost or gained an entry";
  for (const auto& [inode, named] : before) {
    const auto& [old_name, entry] = named;
    ASSERT_TRUE(after.count(inode)) << "lost: " << testing::PrintToString(old_name);
    const auto& [new_name, now] = after.at(inode);
    EXPECT_EQ(now.kind, entry.kind);
    EXPECT_EQ(now.contents, entry.contents) << testing::PrintToString(old_name);
    const bool listed_file = listed.count(old_name) != 0 && entry.kind != Entry::Kind::kFolder &&
                             entry.kind != Entry::Kind::kFifo;
    if (!listed_file) {
      EXPECT_EQ(new_name, old_name) << "an entry not listed was renamed";
      continue;
    }
    if (platform::IsValidUtf8(old_name)) {
      EXPECT_EQ(new_name, old_name) << "a UTF-8 name was renamed";
      continue;
    }
    const std::optional<std::string> target = Target(old_name);
    if (new_name == old_name) {
      EXPECT_TRUE(ReasonToStay(target, after, inode))
          << "kept its name for no reason: " << testing::PrintToString(old_name);
    } else {
      EXPECT_EQ(std::optional<std::string>(new_name), target) << testing::PrintToString(old_name);
    }
  }
  EXPECT_EQ(outer.NamesWithInodes(), outside_before);
  std::ifstream outside(outer.Path("outside"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "untouched");

  window.Browse(files, folder.Text());
  conversion::RunConversion(window, files, testing_support::LegacyLetterRule());
  EXPECT_EQ(Take(folder).size(), after.size());
  for (const auto& [inode, named] : Take(folder)) {
    EXPECT_EQ(named.first, after.at(inode).first) << "a second run renamed a file";
  }
}

TEST(Invariants, RandomFoldersLoseNothingAndConvertOnce) {
  const unsigned first_seed = EnvOr("ZAMBLIX_SEED", 1);
  const unsigned folders = std::getenv("ZAMBLIX_SEED") ? 1 : EnvOr("ZAMBLIX_FOLDERS", 300);
  for (unsigned seed = first_seed; seed < first_seed + folders; ++seed) {
    CheckOneFolder(seed);
    if (HasFailure()) return;  // one replayable seed is enough to look at
  }
}

}  // namespace
