// The file system on Linux, with names as the disk holds them: valid UTF-8 for
// names the system wrote, other bytes for legacy names read as Windows-1251.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"
#include "Folders.h"
#include "QuickSortKeys.h"
#include "RenameNoReplace.h"

struct UCollator;

namespace platform {

class PosixFileSystem final : public conversion::FileSystem, public Folders {
 public:
  // Collates for the user's default locale (LC_ALL, LC_COLLATE or LANG).
  PosixFileSystem();
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  // Paths in one folder text are looked up and renamed relative to that
  // folder, held open from the first lookup until the next listing: a run
  // walks the path once, and keeps to its folder even if it is moved meanwhile.
  // A listed folder text is worked in only while it names the folder listed.
  conversion::Enumeration Enumerate(const std::string& pattern,
                                    const EntryVisitor& visit) override;
  bool NamesExistingFile(const std::string& path) override;
  std::vector<std::string> SettleLeftovers(const std::string& folder_text) override;
  // Any bytes but '/' and NUL, as a Linux name is.
  bool IsBareName(std::string_view name) override;
  conversion::RenameResult Rename(const std::string& from, const std::string& to) override;
  void AppendSortKey(std::string_view name, std::string& keys) override;
  // Most names of Latin, Cyrillic and common signs have one.
  bool AppendQuickSortKey(std::string_view name, std::string& keys) override;
  // In large pages where the kernel offers them.
  std::pmr::memory_resource& ListingMemory() override;

  // Folders are looked at through their paths, never through the folder held
  // for a run.
  bool NamesExistingFolder(const std::string& path) override;
  std::vector<std::string> ListFolders(const std::string& folder_text,
                                       bool with_hidden = false) override;

 private:
  // The folder paths are taken relative to: AT_FDCWD for the empty folder
  // text, else a descriptor held for folder_text; -1 when it cannot be opened
  // or names another folder than the one listed under it.
  int FolderFor(std::string_view folder_text);
  void HoldFolder(std::string_view folder_text, int descriptor);

  // Which folder a descriptor is open on, by device and inode.
  struct FolderId {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const FolderId&) const = default;
  };
  // None when the descriptor is -1 or cannot be looked at.
  static std::optional<FolderId> IdentityOf(int descriptor);

  UCollator* collator_;
  std::unique_ptr<QuickSortKeys> quick_keys_;  // made at the first listing that wants one
  std::u16string collation_text_;  // reused by AppendSortKey, which runs per file
  std::string held_folder_text_;   // the folder text held_folder_ was opened for
  int held_folder_ = -1;
  FolderFacts held_facts_;          // held_folder_'s file system, asked once
  std::string listed_folder_text_;         // the folder text of the last listing
  std::optional<FolderId> listed_folder_;  // what it named then; none if it could not be read
  bool listed_aside_name_ = false;  // whether it held a name a stopped rename left
};

}  // namespace platform
