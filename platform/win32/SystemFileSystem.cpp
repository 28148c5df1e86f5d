// On Windows the system's file system, in the program's bytes, and the rule
// for the system's ANSI code page.
#include "SystemFileSystem.h"

#include <windows.h>

#include "AnsiDosRule.h"
#include "AnsiText.h"
#include "Win32FileSystem.h"

namespace platform {

const char kPathDelimiter = '\\';

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem() {
  return std::make_unique<Win32FileSystem>();
}

const conversion::NameRule& SystemNameRule() {
  // On a Cyrillic Windows the names' bytes are Windows-1251 already: the byte
  // rule alone, exactly.
  static const conversion::ByteRule byte_rule;
  static const AnsiDosRule ansi_rule(GetACP(), ProgramCodePage());
  if (GetACP() == 1251) return byte_rule;
  return ansi_rule;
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
