// Whole trees on Linux: entries by their own kind (a link is a link), folders
// by device and inode, and a rename's obstacles looked at without renaming.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "FolderTree.h"
#include "RenameNoReplace.h"

namespace platform {

class PosixFolderTree final : public conversion::FolderTree {
 public:
  PosixFolderTree() = default;
  ~PosixFolderTree() override;
  PosixFolderTree(const PosixFolderTree&) = delete;
  PosixFolderTree& operator=(const PosixFolderTree&) = delete;

  char Separator() const override { return '/'; }
  std::size_t NameStart(std::string_view path) const override {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }
  conversion::ReadResult ReadFolder(const std::string& folder_text, bool follow_link,
                                    const EnterCheck& enter, const EntryVisitor& visit) override;
  std::optional<conversion::EntryKind> KindOf(const std::string& path,
                                              conversion::ReadResult& why) override;
  conversion::LinkTarget FollowLink(const std::string& path) override;
  std::optional<conversion::EntryIdentity> IdentityOf(const std::string& path) override;
  std::vector<std::string> SettleLeftovers(const std::string& folder_text, bool apply) override;
  // Through RenameNoReplace, as PosixFileSystem renames.
  conversion::RenameResult Rename(const std::string& from, const std::string& to) override;
  void Leave(const std::string& folder_text) override;
  conversion::RenameResult PreviewRename(const std::string& from, const std::string& to) override;
  std::optional<std::string> LinkText(const std::string& path) override;
  conversion::RenameResult Relink(const std::string& path, const std::string& from,
                                  const std::string& to) override;

 private:
  // A folder read and not yet left, renamed in through its descriptor.
  struct HeldFolder {
    std::string folder_text;
    DIR* dir;
    std::uint64_t device;
  };
  // A path as the calls that take a folder's descriptor want it: the held
  // folder it lies in and its bare name, or the working folder and the path.
  struct Entry {
    int folder;
    const char* name;
  };

  // The folder folder_text names, where it is held; the innermost if twice.
  const HeldFolder* Held(std::string_view folder_text) const;
  // path, which must outlive the entry, through the folder it lies in.
  Entry EntryOf(const std::string& path) const;

  // The folder path's last name is in, opened from the innermost held folder
  // above it a folder at a time, never through a link (or by its path where
  // no folder above it is held), and that name; a descriptor of -1 with
  // errno set where a folder on the way cannot be opened. The caller closes
  // the descriptor.
  std::pair<int, const char*> OpenFolderOf(const std::string& path) const;

  // What the rename chain and IdentityOf need to know of the file system
  // device, asked of the entry open on folder once a file system.
  FolderFacts FactsOf(std::uint64_t device, int folder);

  // The folders being done, innermost last: each an open descriptor, as deep
  // as the walk goes.
  std::vector<HeldFolder> held_;
  std::unordered_map<std::uint64_t, FolderFacts> facts_;  // by device
  // Whether the folder ReadFolder read last holds a name RenameNoReplace
  // gives a file for an instant, which a stopped run may have left.
  bool read_aside_name_ = false;
};

}  // namespace platform
