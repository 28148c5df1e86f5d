// Whole trees on Windows through the wide interface: a reparse point (a link,
// a junction, a mounted volume) is an entry of its own, never entered, and a
// folder is known by its volume and file index.
#pragma once

#include "FolderTree.h"
#include "Win32FileSystem.h"

namespace platform {

class Win32FolderTree final : public conversion::FolderTree {
 public:
  char Separator() const override { return '\\'; }
  // After the last '\' or '/' that is a character of its own.
  std::size_t NameStart(std::string_view path) const override;
  // A name without an exact form in the program's code page is no DOS name
  // and names no file here: such a file is passed over, and such a folder is
  // handed on, '?' in its name, to be refused when it is read.
  conversion::ReadResult ReadFolder(const std::string& folder_text, bool follow_link,
                                    const EnterCheck& enter, const EntryVisitor& visit) override;
  std::optional<conversion::EntryKind> KindOf(const std::string& path,
                                              conversion::ReadResult& why) override;
  conversion::LinkTarget FollowLink(const std::string& path) override;
  std::optional<conversion::EntryIdentity> IdentityOf(const std::string& path) override;
  // Windows renames never replace and leave no private name behind.
  std::vector<std::string> SettleLeftovers(const std::string&, bool) override { return {}; }
  // MoveFileW by paths, as Win32FileSystem renames; no folder is held.
  conversion::RenameResult Rename(const std::string& from, const std::string& to) override {
    return files_.Rename(from, to);
  }
  void Leave(const std::string&) override {}
  conversion::RenameResult PreviewRename(const std::string& from, const std::string& to) override;
  // A reparse point's target is not followed nor rewritten here.
  std::optional<std::string> LinkText(const std::string&) override { return std::nullopt; }
  conversion::RenameResult Relink(const std::string&, const std::string&,
                                  const std::string&) override {
    return {conversion::RenameFailure::kRefused, "links are not rewritten on Windows"};
  }

 private:
  Win32FileSystem files_;
};

}  // namespace platform
