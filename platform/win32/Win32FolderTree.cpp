// FindFirstFileW's own attributes for each entry; a folder's identity from
// GetFileInformationByHandle; paths converted exactly and taken as they stand.
#include "Win32FolderTree.h"

#include <windows.h>

#include <memory>
#include <utility>

#include "AnsiText.h"
#include "SystemFolderTree.h"

namespace platform {

namespace {

using conversion::EntryKind;
using conversion::ReadFailure;
using conversion::ReadResult;

ReadResult ReadFailedWith(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return {ReadFailure::kNoPermission, {}};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return {ReadFailure::kGone, {}};
    case ERROR_DIRECTORY:
      return {ReadFailure::kNotAFolder, {}};
    default:
      return {ReadFailure::kRefused, SystemWords(error)};
  }
}

EntryKind KindOfAttributes(DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::kFolder;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::kOther;
  return EntryKind::kFile;
}

// A handle that closes itself.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Opens path to look at it: a reparse point itself unless follow is set.
Handle OpenToLook(const std::wstring& path, bool follow) {
  const HANDLE handle = CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
  return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

std::optional<conversion::EntryIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle, &information)) return std::nullopt;
  return conversion::EntryIdentity{
      information.dwVolumeSerialNumber,
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

// path without the separator it ends in, unless that is all a root is.
std::wstring WithoutTrailingSeparator(std::wstring path) {
  if (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/') &&
      path[path.size() - 2] != L':') {
    path.pop_back();
  }
  return path;
}

// True when path, past its \\?\ mark, holds a character a search takes as a wildcard.
bool HoldsWildcard(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
  return path.find_first_of(L"*?") != std::wstring_view::npos;
}

}  // namespace

std::unique_ptr<conversion::FolderTree> MakeSystemFolderTree() {
  return std::make_unique<Win32FolderTree>();
}

std::size_t Win32FolderTree::NameStart(std::string_view path) const {
  return platform::NameStart(path);
}

ReadResult Win32FolderTree::ReadFolder(const std::string& folder_text, bool follow_link,
                                       const EnterCheck& enter, const EntryVisitor& visit) {
  const std::optional<std::wstring> wide = ToWidePath(folder_text.empty() ? ".\\" : folder_text);
  // A '?' stands for a character the code page lacks; a search would take it
  // as a wildcard, matching other folders.
  if (!wide || HoldsWildcard(*wide)) {
    return {ReadFailure::kRefused, "its name has characters this system's code page cannot hold"};
  }
  const std::wstring folder = WithoutTrailingSeparator(*wide);
  const Handle handle = OpenToLook(folder, follow_link);
  if (!handle) return ReadFailedWith(GetLastError());
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle.get(), &information)) {
    return ReadFailedWith(GetLastError());
  }
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (!follow_link && (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    return {ReadFailure::kNotAFolder, {}};
  }
  if (!enter({information.dwVolumeSerialNumber,
              (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow})) {
    return {};
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? ReadResult{} : ReadFailedWith(error);
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const EntryKind kind = KindOfAttributes(found.dwFileAttributes);
    const bool hidden =
        (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    // A name the program's bytes cannot spell is visited as shown, with '?'
    // for each such character: it names no file and is never renamed, but is
    // counted among the names that stay, and a folder of it is said unread.
    const std::optional<std::string> exact = ToAnsiExact(name);
    visit(exact ? *exact : ToAnsiShown(name), kind, hidden);
  } while (FindNextFileW(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  return error == ERROR_NO_MORE_FILES ? ReadResult{} : ReadFailedWith(error);
}

std::optional<EntryKind> Win32FolderTree::KindOf(const std::string& path, ReadResult& why) {
  why = {};
  const std::optional<std::wstring> wide = ToWidePath(path);
  if (!wide || HoldsWildcard(*wide)) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) why = ReadFailedWith(error);
    return std::nullopt;
  }
  const EntryKind kind = KindOfAttributes(attributes);
  if (kind != EntryKind::kFile) return kind;
  // NUL, CON and the like answer as files: only a file on a disk is one.
  const Handle handle = OpenToLook(*wide, false);
  if (handle && GetFileType(handle.get()) != FILE_TYPE_DISK) return EntryKind::kOther;
  return kind;
}

conversion::LinkTarget Win32FolderTree::FollowLink(const std::string& path) {
  const std::optional<std::wstring> wide = ToWidePath(path);
  if (!wide) return {};
  const Handle handle = OpenToLook(*wide, true);
  if (!handle) return {GetLastError() == ERROR_CANT_RESOLVE_FILENAME, std::nullopt};
  BY_HANDLE_FILE_INFORMATION information;
  if (!GetFileInformationByHandle(handle.get(), &information) ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return {};
  }
  return {false, IdentityOfHandle(handle.get())};
}

std::optional<conversion::EntryIdentity> Win32FolderTree::IdentityOf(const std::string& path) {
  const std::optional<std::wstring> wide = ToWidePath(path);
  if (!wide) return std::nullopt;
  const Handle handle = OpenToLook(*wide, false);
  if (!handle) return std::nullopt;
  // FAT and exFAT number a file by where its entry lies, which a rename may
  // move: only NTFS and ReFS keep a file's number.
  wchar_t file_system[MAX_PATH + 1] = {};
  if (!GetVolumeInformationByHandleW(handle.get(), nullptr, 0, nullptr, nullptr, nullptr,
                                     file_system, MAX_PATH + 1) ||
      (std::wstring_view(file_system) != L"NTFS" && std::wstring_view(file_system) != L"ReFS")) {
    return std::nullopt;
  }
  return IdentityOfHandle(handle.get());
}

conversion::RenameResult Win32FolderTree::PreviewRename(const std::string& from,
                                                        const std::string& to) {
  using conversion::RenameFailure;
  const std::optional<std::wstring> wide_from = ToWidePath(from);
  const std::optional<std::wstring> wide_to = ToWidePath(to);
  if (!wide_from || !wide_to) return {RenameFailure::kRefused, "no exact name"};
  if (HoldsForbiddenCharacter(LastName(*wide_from))) {
    return {RenameFailure::kRefused, kUnusableName};
  }
  if (GetFileAttributesW(wide_from->c_str()) == INVALID_FILE_ATTRIBUTES) {
    return {RenameFailure::kGone, {}};
  }
  // The system compares names without letter case: this finds the name
  // taken exactly where MoveFileW would.
  if (GetFileAttributesW(wide_to->c_str()) != INVALID_FILE_ATTRIBUTES) {
    return {RenameFailure::kTargetTaken, {}};
  }
  const std::size_t name_start = wide_to->find_last_of(L"\\/") + 1;
  constexpr std::size_t kLongestName = 255;  // UTF-16 units, on NTFS, FAT and exFAT alike
  if (wide_to->size() - name_start > kLongestName) return {RenameFailure::kNameTooLong, {}};
  return {};
}

}  // namespace platform
