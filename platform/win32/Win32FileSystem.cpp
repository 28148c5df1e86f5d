// FindFirstFileA, MoveFileA and LCMapStringA: the file system as the ANSI
// interface presents it.
#include "Win32FileSystem.h"

#include <windows.h>

namespace platform {

bool Win32FileSystem::Enumerate(const std::string& pattern, const EntryVisitor& visit) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    visit(found.cFileName, found.dwFileAttributes);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return true;
}

bool Win32FileSystem::NamesExistingFile(const std::string& path) {
  // A name the ANSI interface could not spell reads with '?', which a search
  // would take for a wildcard and match against other files.
  if (path.find_first_of("*?") != std::string::npos) return false;
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::Rename(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING, MoveFile fails when to exists.
  return MoveFileA(from.c_str(), to.c_str()) != 0;
}

void Win32FileSystem::AppendSortKey(std::string_view name, std::string& keys) {
  constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const int length = static_cast<int>(name.size());
  const int key_size = LCMapStringA(LOCALE_USER_DEFAULT, kFlags, name.data(), length, nullptr, 0);
  if (key_size <= 0) return;
  const std::size_t start = keys.size();
  keys.resize(start + key_size);
  const int written =
      LCMapStringA(LOCALE_USER_DEFAULT, kFlags, name.data(), length, keys.data() + start, key_size);
  keys.resize(start + (written > 0 ? written : 0));
}

}  // namespace platform
