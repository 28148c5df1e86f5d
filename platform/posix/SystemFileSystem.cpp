// On Linux the system's file system is the POSIX one, whose names are bytes
// in no code page of their own: the disk-name rule reads them as words.
#include "SystemFileSystem.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

#include "DiskNameRule.h"
#include "PosixFileSystem.h"

namespace platform {

const char kPathDelimiter = '/';

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem() {
  return std::make_unique<PosixFileSystem>();
}

const conversion::NameRule& SystemNameRule() {
  static const conversion::DiskNameRule rule;
  return rule;
}

const conversion::NameText* SystemNameText() { return nullptr; }

Folders& SystemFolders() {
  static PosixFileSystem folders;
  return folders;
}

std::optional<std::string> CurrentFolderText() {
  std::string folder(PATH_MAX, '\0');
  while (getcwd(folder.data(), folder.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    folder.resize(folder.size() * 2);
  }
  folder.resize(folder.find('\0'));
  if (!folder.ends_with('/')) folder.push_back('/');
  return folder;
}

}  // namespace platform
