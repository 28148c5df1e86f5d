// The file system on Linux, presented through the ANSI code page (Windows-1251)
// the way Windows presents its disks to a program using the ANSI interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "FileSystem.h"

struct UCollator;
struct stat;

namespace platform {

class PosixFileSystem final : public conversion::FileSystem {
 public:
  // Collates for the user's default locale (LC_ALL, LC_COLLATE or LANG).
  PosixFileSystem();
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;

  bool Enumerate(const std::string& pattern, const EntryVisitor& visit) override;
  bool NamesExistingFile(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  void AppendSortKey(std::string_view name, std::string& keys) override;

  // The entry a presented path names on disk, resolved component by component:
  // the bytes as they stand where such an entry exists, else the UTF-8 form of
  // their Windows-1251 reading. Nothing when some component names no entry.
  // entry, when given, receives the lstat of what was found.
  static std::optional<std::string> Resolve(const std::string& path, struct stat* entry = nullptr);

 private:
  // The last path NamesExistingFile found to be a file, and where it is on disk.
  struct LastFile {
    std::string path;
    std::string disk_path;  // empty when it named no file
  };

  UCollator* collator_;
  std::u16string collation_text_;  // reused by AppendSortKey, which runs per file
  LastFile last_file_;
};

}  // namespace platform
