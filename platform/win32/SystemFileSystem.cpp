// On Windows the system's file system, in the program's bytes, and the
// naming rule told the system's ANSI code page.
#include "SystemFileSystem.h"

#include <windows.h>

#include "AnsiNameText.h"
#include "AnsiText.h"
#include "Win32FileSystem.h"

namespace platform {

const char kPathDelimiter = '\\';

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem() {
  return std::make_unique<Win32FileSystem>();
}

const conversion::NameText* SystemNameText() {
  // A DOS program's names reached the disk through the ANSI code page: their
  // bytes there are the DOS bytes.
  static const AnsiNameText name_text(GetACP(), ProgramCodePage());
  return &name_text;
}

const conversion::NameRule& SystemNameRule() {
  // The core judges both DOS readings of those bytes.
  static const conversion::TextNameRule rule(*SystemNameText());
  return rule;
}

Folders& SystemFolders() {
  static Win32FileSystem folders;
  return folders;
}

std::optional<std::string> CurrentFolderText() {
  const DWORD length = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(length, L'\0');
  folder.resize(GetCurrentDirectoryW(length, folder.data()));
  if (folder.empty()) return std::nullopt;
  if (folder.back() != L'\\') folder.push_back(L'\\');
  return ToAnsiExact(folder);
}

}  // namespace platform
