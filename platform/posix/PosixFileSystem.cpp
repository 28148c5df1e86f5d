// Listing, lookup and no-replace renaming of UTF-8 and legacy names on Linux,
// and ICU collation for their order.
#include "PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ucol.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>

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

// The directory or system bit of an entry, from the kind readdir or lstat
// already told. A symbolic link takes the kind of what it points to; a dangling
// one, like a FIFO, socket or device, counts as system. Read-only is left out:
// nothing filters on it, and finding it would cost a stat of every plain file,
// more than the rest of a listing together.
std::uint32_t KindAttributes(int folder, const char* disk_path, mode_t kind) {
  if (S_ISLNK(kind)) {
    struct stat target;
    if (fstatat(folder, disk_path, &target, 0) != 0) return Attribute::kSystem;
    kind = target.st_mode;
  }
  if (S_ISDIR(kind)) return Attribute::kDirectory;
  if (!S_ISREG(kind)) return Attribute::kSystem;
  return 0;
}

// The file kind readdir reports, in st_mode's terms; 0 when it does not know.
mode_t KindOf(unsigned char dirent_type) {
  return dirent_type == DT_UNKNOWN ? 0 : DTTOIF(dirent_type);
}

bool LookUp(const std::string& disk_path, struct stat& own) {
  return lstat(disk_path.c_str(), &own) == 0;
}

// Renames source to target unless target exists. RENAME_NOREPLACE has the
// kernel refuse atomically; a file system without it (EINVAL) gets a hard link,
// which cannot replace either, and then loses the old name. Never plain rename.
bool RenameNoReplace(const std::string& source, const std::string& target) {
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL) return false;
  if (link(source.c_str(), target.c_str()) != 0) return false;  // EEXIST: target is there
  if (unlink(source.c_str()) == 0) return true;
  unlink(target.c_str());  // back to the one name it had
  return false;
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
    mode_t kind = KindOf(entry->d_type);
    if (kind == 0) {
      struct stat own;
      if (fstatat(folder_fd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) continue;
      kind = own.st_mode;
    }
    const std::uint32_t hidden = entry->d_name[0] == '.' ? std::uint32_t{Attribute::kHidden} : 0;
    visit(code_page.Present(entry->d_name),
          hidden | KindAttributes(folder_fd, entry->d_name, kind));
  }
  return true;
}

bool PosixFileSystem::NamesExistingFile(const std::string& path) {
  struct stat own;
  std::optional<std::string> disk_path = Resolve(path, &own);
  if (!disk_path) return false;
  const bool is_file =
      (KindAttributes(AT_FDCWD, disk_path->c_str(), own.st_mode) & Attribute::kDirectory) == 0;
  last_file_ = {path, is_file ? std::move(*disk_path) : std::string()};
  return is_file;
}

bool PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  // The run looks each file up just before renaming it; one lookup serves both.
  LastFile last_file = std::exchange(last_file_, {});
  const std::optional<std::string> source = from == last_file.path && !last_file.disk_path.empty()
                                                ? std::move(last_file.disk_path)
                                                : Resolve(from);
  if (!source) return false;
  if (from == to) return true;

  const auto [to_folder, to_name] = SplitLast(to);
  if (to_name.empty() || to_name == "." || to_name == "..") return false;
  const std::optional<std::string> new_name = AnsiCodePage::Windows1251().ToUtf8(to_name);
  if (!new_name) return false;
  // A rename within one folder, the usual case, needs no second lookup.
  const std::optional<std::string> folder = to_folder == SplitLast(from).first
                                                ? SplitLast(*source).first
                                            : to_folder.empty() ? std::string()
                                                                : Resolve(to_folder);
  if (!folder) return false;

  const std::string target = *folder + *new_name;
  if (target == *source) return true;
  return RenameNoReplace(*source, target);
}

void PosixFileSystem::AppendSortKey(std::string_view name, std::string& keys) {
  AnsiCodePage::Windows1251().ReadInto(name, collation_text_);
  const std::size_t start = keys.size();
  std::size_t room = 64;
  for (;;) {
    keys.resize(start + room);
    // The length ICU reports counts the key's closing NUL byte.
    const auto length = static_cast<std::size_t>(ucol_getSortKey(
        collator_, collation_text_.data(), static_cast<int32_t>(collation_text_.size()),
        reinterpret_cast<uint8_t*>(keys.data() + start), static_cast<int32_t>(room)));
    if (length <= room) {
      keys.resize(start + length);
      return;
    }
    room = length;
  }
}

std::optional<std::string> PosixFileSystem::Resolve(const std::string& path, struct stat* entry) {
  struct stat own;
  if (entry == nullptr) entry = &own;
  if (path.empty()) return std::nullopt;
  // When the bytes name an entry as they stand, every prefix does too, so the
  // walk below would choose exactly these bytes.
  if (LookUp(path, *entry)) return path;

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
    if (!LookUp(candidate, *entry)) {
      const std::optional<std::string> utf8 = code_page.ToUtf8(component);
      if (!utf8) return std::nullopt;
      candidate = resolved + *utf8;
      if (!LookUp(candidate, *entry)) return std::nullopt;
    }
    resolved = std::move(candidate);
    if (folder_follows) resolved.push_back('/');
  }
  return resolved;
}

}  // namespace platform
