// FindFirstFileW and MoveFileW on paths converted exactly from the program's
// bytes and taken as they stand (AnsiText), so that no name is ever fitted to
// a look-alike or trimmed; LCMapStringW on those exact characters for the order.
#include "Win32FileSystem.h"

#include <windows.h>

#include <string>

#include "AnsiText.h"
#include "FolderOrder.h"

namespace platform {

namespace {

// Whether the folder path ends in holds a file of exactly name, looked for
// among all its entries: name holds a character the system would take as a
// wildcard, or refuse, when asked for it alone.
bool FolderHoldsFileNamed(std::wstring_view path, std::wstring_view name) {
  const std::wstring pattern = std::wstring(path.substr(0, path.size() - name.size())) + L"*";
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool held = false;
  do {
    held = name == found.cFileName && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  } while (!held && FindNextFileW(search, &found));
  FindClose(search);
  return held;
}

// Why a rename failed with error, in the words of the conversion code; the
// system's own words for the errors that have none there.
conversion::RenameResult RenameFailedWith(DWORD error) {
  using conversion::RenameFailure;
  switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return {RenameFailure::kTargetTaken, {}};
    case ERROR_FILENAME_EXCED_RANGE:
      return {RenameFailure::kNameTooLong, {}};
    case ERROR_INVALID_NAME:
      return {RenameFailure::kInvalidName, {}};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return {RenameFailure::kNoPermission, {}};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {RenameFailure::kGone, {}};
    default:
      break;
  }
  return {RenameFailure::kRefused, SystemWords(error)};
}

}  // namespace

conversion::Enumeration Win32FileSystem::Enumerate(const std::string& pattern,
                                                   const EntryVisitor& visit) {
  using conversion::Enumeration;
  std::optional<std::wstring> wide_pattern = ToWidePath(pattern);
  if (!wide_pattern) return Enumeration::kNone;
  // "*.*" matches every name, dotted or not, as "*" does; a path taken as it
  // stands may skip the system's reading of it, so ask for "*".
  if (wide_pattern->ends_with(L"\\*.*")) wide_pattern->resize(wide_pattern->size() - 2);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(wide_pattern->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return Enumeration::kNone;
  do {
    visit(ToAnsiShown(found.cFileName), found.dwFileAttributes);
  } while (FindNextFileW(search, &found));
  const bool whole = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return whole ? Enumeration::kWhole : Enumeration::kBrokeOff;
}

bool Win32FileSystem::NamesExistingFile(const std::string& path) {
  const std::optional<std::wstring> wide_path = ToWidePath(path);
  if (!wide_path) return false;
  const std::wstring_view name = LastName(*wide_path);
  if (name.empty()) return false;
  if (HoldsForbiddenCharacter(name)) return FolderHoldsFileNamed(*wide_path, name);
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(wide_path->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  // The system trims a trailing dot or space and matches short names too: only
  // the entry of exactly this name is the file asked for.
  return name == found.cFileName && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::IsBareName(std::string_view name) { return platform::IsBareName(name); }

conversion::RenameResult Win32FileSystem::Rename(const std::string& from, const std::string& to) {
  // Only within one folder, between two bare names: from and to share every
  // byte up to from's name, which a double-byte code page makes the only way
  // to tell where to's name starts.
  const std::size_t name_start = NameStart(from);
  if (to.compare(0, name_start, from, 0, name_start) != 0 ||
      !platform::IsBareName(std::string_view(from).substr(name_start)) ||
      !platform::IsBareName(std::string_view(to).substr(name_start))) {
    return RenameFailedWith(ERROR_INVALID_NAME);
  }
  const std::optional<std::wstring> wide_from = ToWidePath(from);
  const std::optional<std::wstring> wide_to = ToWidePath(to);
  if (wide_from && HoldsForbiddenCharacter(LastName(*wide_from))) {
    return {conversion::RenameFailure::kRefused, kUnusableName};
  }
  if (!wide_from || !wide_to || HoldsForbiddenCharacter(LastName(*wide_to))) {
    return RenameFailedWith(ERROR_INVALID_NAME);
  }
  // Without MOVEFILE_REPLACE_EXISTING, MoveFile fails when to exists.
  if (MoveFileW(wide_from->c_str(), wide_to->c_str()) != 0) return {};
  return RenameFailedWith(GetLastError());
}

void Win32FileSystem::AppendSortKey(std::string_view name, std::string& keys) {
  // Names are listed by their exact characters, so this orders the names the
  // user sees; a name with no exact form has no key and sorts first.
  const std::optional<std::wstring> wide = ToWideExact(name);
  if (!wide || wide->empty()) return;
  constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
  const int length = static_cast<int>(wide->size());
  const int key_size = LCMapStringW(LOCALE_USER_DEFAULT, kFlags, wide->data(), length, nullptr, 0);
  if (key_size <= 0) return;
  const std::size_t start = keys.size();
  keys.resize(start + key_size);
  // With LCMAP_SORTKEY the call writes bytes, whatever its pointer's type.
  const int written = LCMapStringW(LOCALE_USER_DEFAULT, kFlags, wide->data(), length,
                                   reinterpret_cast<LPWSTR>(keys.data() + start), key_size);
  keys.resize(start + (written > 0 ? written : 0));
}

bool Win32FileSystem::NamesExistingFolder(const std::string& path) {
  const std::optional<std::wstring> wide_folder = ToWidePath(path);
  if (!wide_folder || wide_folder->empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide_folder->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> Win32FileSystem::ListFolders(const std::string& folder_text,
                                                      bool with_hidden) {
  return FoldersInOrder(*this, with_hidden,
                        [&](const EntryVisitor& visit) { Enumerate(folder_text + "*.*", visit); });
}

}  // namespace platform
