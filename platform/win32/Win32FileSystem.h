// The Windows file system through its ANSI interface, in the system's ANSI
// code page.
#pragma once

#include "FileSystem.h"

namespace platform {

class Win32FileSystem final : public conversion::FileSystem {
 public:
  bool Enumerate(const std::string& pattern, const EntryVisitor& visit) override;
  bool NamesExistingFile(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  void AppendSortKey(std::string_view name, std::string& keys) override;
};

}  // namespace platform
