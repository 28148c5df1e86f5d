// The Windows file system in the program's bytes (the ANSI code page's, or
// UTF-8 where that lacks Cyrillic letters): names read through the wide
// interface and converted exactly, a character the code page lacks shown as
// '?', and no file ever reached by a name it does not hold.
#pragma once

#include "FileSystem.h"
#include "Folders.h"

namespace platform {

class Win32FileSystem final : public conversion::FileSystem, public Folders {
 public:
  // A name without an exact form in the code page is reported with '?' for
  // each character it lacks; such a name names no file here.
  conversion::Enumeration Enumerate(const std::string& pattern,
                                    const EntryVisitor& visit) override;
  bool NamesExistingFile(const std::string& path) override;
  // Walks double-byte characters whole, so a trail byte '\' is no separator.
  bool IsBareName(std::string_view name) override;
  // Refused unless to differs from from in its bare name alone.
  conversion::RenameResult Rename(const std::string& from, const std::string& to) override;
  void AppendSortKey(std::string_view name, std::string& keys) override;

  bool NamesExistingFolder(const std::string& path) override;
  std::vector<std::string> ListFolders(const std::string& folder_text,
                                       bool with_hidden = false) override;
};

}  // namespace platform
