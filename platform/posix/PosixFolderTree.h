// Whole trees on Linux: entries by their own kind (a link is a link), folders
// by device and inode, and a rename's obstacles looked at without renaming.
#pragma once

#include "FolderTree.h"

namespace platform {

class PosixFolderTree final : public conversion::FolderTree {
 public:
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
  conversion::RenameResult PreviewRename(const std::string& from, const std::string& to) override;
};

}  // namespace platform
