// Listing, lookup and no-replace renaming of UTF-8 and legacy names on Linux,
// and ICU collation for their order.
#include "PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ucol.h>
#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AnsiCodePage.h"

namespace platform {

namespace {

using conversion::Attribute;

constexpr std::string_view kAllFiles = "*.*";

// The locale name from the environment, the way the C library would pick it,
// in ICU's spelling; the C and POSIX locales collate as the root locale.
std::string UserCollationLocale() {
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string name(value);
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return "";
    return name;
  }
  return "";
}

// Windows attribute bits for an entry, from its lstat result; a symbolic link
// takes the kind of what it points to, and a dangling one counts as system.
std::uint32_t AttributesOf(int folder, const char* disk_name, const struct stat& own) {
  std::uint32_t attributes = disk_name[0] == '.' ? std::uint32_t{Attribute::kHidden} : 0;
  struct stat target = own;
  if (S_ISLNK(own.st_mode) && fstatat(folder, disk_name, &target, 0) != 0) {
    return attributes | Attribute::kSystem;
  }
  if (S_ISDIR(target.st_mode)) return attributes | Attribute::kDirectory;
  if (!S_ISREG(target.st_mode)) return attributes | Attribute::kSystem;
  if ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    attributes |= Attribute::kReadOnly;
  }
  return attributes;
}

std::optional<std::uint32_t> LookUpAttributes(int folder, const char* disk_name) {
  struct stat own;
  if (fstatat(folder, disk_name, &own, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return AttributesOf(folder, disk_name, own);
}

bool Exists(const std::string& disk_path) {
  struct stat own;
  return lstat(disk_path.c_str(), &own) == 0;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// Splits a path at its last separator: the folder part keeps the separator.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

PosixFileSystem::PosixFileSystem() {
  UErrorCode status = U_ZERO_ERROR;
  collator_ = ucol_open(UserCollationLocale().c_str(), &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    collator_ = ucol_open("", &status);
  }
  assert(U_SUCCESS(status) && "ICU always has the root collation");
  ucol_setStrength(collator_, UCOL_SECONDARY);
}

PosixFileSystem::~PosixFileSystem() { ucol_close(collator_); }

bool PosixFileSystem::Enumerate(const std::string& pattern, const EntryVisitor& visit) {
  if (!pattern.ends_with(kAllFiles)) return false;
  const std::string folder_text = pattern.substr(0, pattern.size() - kAllFiles.size());
  const std::optional<std::string> folder =
      folder_text.empty() ? std::optional<std::string>(".") : Resolve(folder_text);
  if (!folder) return false;

  const int folder_fd = open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return false;
  const std::unique_ptr<DIR, DirCloser> dir(fdopendir(folder_fd));
  if (!dir) {
    close(folder_fd);
    return false;
  }

  const AnsiCodePage& code_page = AnsiCodePage::Windows1251();
  while (const dirent* entry = readdir(dir.get())) {
    const std::optional<std::uint32_t> attributes =
        LookUpAttributes(folder_fd, entry->d_name);
    if (!attributes) continue;  // gone since readdir saw it
    visit(code_page.Present(entry->d_name), *attributes);
  }
  return true;
}

bool PosixFileSystem::NamesExistingFile(const std::string& path) {
  const std::optional<std::string> disk_path = Resolve(path);
  if (!disk_path) return false;
  const std::optional<std::uint32_t> attributes =
      LookUpAttributes(AT_FDCWD, disk_path->c_str());
  return attributes && (*attributes & Attribute::kDirectory) == 0;
}

bool PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::optional<std::string> source = Resolve(from);
  if (!source) return false;
  if (from == to) return true;

  const auto [to_folder, to_name] = SplitLast(to);
  if (to_name.empty() || to_name == "." || to_name == "..") return false;
  const std::optional<std::string> new_name = AnsiCodePage::Windows1251().ToUtf8(to_name);
  if (!new_name) return false;
  // A rename within one folder, the usual case, needs no second lookup.
  const std::optional<std::string> folder =
      to_folder == SplitLast(from).first ? SplitLast(*source).first
      : to_folder.empty()      ? std::string()
                               : Resolve(to_folder);
  if (!folder) return false;

  const std::string target = *folder + *new_name;
  if (target == *source) return true;
  // RENAME_NOREPLACE: the kernel refuses, atomically, when target exists.
  return renameat2(AT_FDCWD, source->c_str(), AT_FDCWD, target.c_str(),
                   RENAME_NOREPLACE) == 0;
}

std::string PosixFileSystem::SortKey(std::string_view name) {
  const std::u16string text = AnsiCodePage::Windows1251().ToUtf16(name);
  std::string key(64, '\0');
  for (;;) {
    const int32_t length = ucol_getSortKey(
        collator_, text.data(), static_cast<int32_t>(text.size()),
        reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length <= static_cast<int32_t>(key.size())) {
      key.resize(length);
      return key;
    }
    key.resize(length);
  }
}

std::optional<std::string> PosixFileSystem::Resolve(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // When the bytes name an entry as they stand, every prefix does too, so the
  // walk below would choose exactly these bytes.
  if (Exists(path)) return path;

  const AnsiCodePage& code_page = AnsiCodePage::Windows1251();
  std::string resolved = path.front() == '/' ? "/" : "";
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + start, end - start);
    const bool folder_follows = end < path.size();
    start = end + 1;
    if (component.empty()) continue;

    std::string candidate = resolved;
    candidate.append(component);
    if (!Exists(candidate)) {
      const std::optional<std::string> utf8 = code_page.ToUtf8(component);
      if (!utf8) return std::nullopt;
      candidate = resolved + *utf8;
      if (!Exists(candidate)) return std::nullopt;
    }
    resolved = std::move(candidate);
    if (folder_follows) resolved.push_back('/');
  }
  return resolved;
}

}  // namespace platform
