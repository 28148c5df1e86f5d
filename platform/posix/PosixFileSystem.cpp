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
#include <optional>
#include <utility>

#include "AnsiCodePage.h"
#include "FolderOrder.h"
#include "FolderReader.h"
#include "LargePageMemory.h"
#include "RenameNoReplace.h"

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
std::uint32_t KindAttributes(int folder, const char* name, mode_t kind) {
  if (S_ISLNK(kind)) {
    struct stat target;
    if (fstatat(folder, name, &target, 0) != 0) return Attribute::kSystem;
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

// A path split at its last separator: the folder text keeps the separator. The
// name is the path's tail, so its data ends where the path's does, in a NUL.
std::pair<std::string_view, std::string_view> SplitLast(const std::string& path) {
  const std::string_view whole(path);
  const auto slash = whole.rfind('/');
  if (slash == std::string_view::npos) return {{}, whole};
  return {whole.substr(0, slash + 1), whole.substr(slash + 1)};
}

// The descriptor to read a folder text's folder through; -1 when it cannot be.
int OpenForReading(std::string_view folder_text) {
  const std::string path = folder_text.empty() ? "." : std::string(folder_text);
  return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Calls visit with each entry of the folder open on folder_fd, which it
// closes, whatever happens; reading ends at the first error, as readdir's
// does. saw_aside tells whether an entry is a private name a stopped rename
// left (IsAsideName). False when reading broke off.
bool ReadFolder(int folder_fd, const conversion::FileSystem::EntryVisitor& visit,
                bool& saw_aside) {
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } const closer{folder_fd};
  return ReadEntries(folder_fd, [&](const char* name, unsigned char dirent_type) {
    mode_t kind = KindOf(dirent_type);
    if (kind == 0) {
      struct stat own;
      if (fstatat(folder_fd, name, &own, AT_SYMLINK_NOFOLLOW) != 0) return;
      kind = own.st_mode;
    }
    const std::uint32_t hidden = name[0] == '.' ? std::uint32_t{Attribute::kHidden} : 0;
    if (hidden != 0 && IsAsideName(name)) saw_aside = true;
    visit(name, hidden | KindAttributes(folder_fd, name, kind));
  }) == 0;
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

PosixFileSystem::~PosixFileSystem() {
  HoldFolder({}, -1);
  ucol_close(collator_);
}

conversion::Enumeration PosixFileSystem::Enumerate(const std::string& pattern,
                                                   const EntryVisitor& visit) {
  using conversion::Enumeration;
  if (!pattern.ends_with(kAllFiles)) return Enumeration::kNone;
  const std::string_view folder_text(pattern.data(), pattern.size() - kAllFiles.size());
  if (!folder_text.empty() && !folder_text.ends_with('/')) return Enumeration::kNone;

  // A listing ends whatever work went on in the held folder: let it go, so
  // that nothing keeps an idle folder busy, and a removable disk can be ejected.
  HoldFolder({}, -1);
  const int folder_fd = OpenForReading(folder_text);
  listed_folder_text_ = folder_text;
  listed_folder_ = IdentityOf(folder_fd);
  listed_aside_name_ = false;
  if (folder_fd < 0) return Enumeration::kNone;
  return ReadFolder(folder_fd, visit, listed_aside_name_) ? Enumeration::kWhole
                                                          : Enumeration::kBrokeOff;
}

std::vector<std::string> PosixFileSystem::SettleLeftovers(const std::string& folder_text) {
  // The listing the window shows tells whether there is any such name there.
  if (folder_text == listed_folder_text_ && !listed_aside_name_) return {};
  const int folder = FolderFor(folder_text);
  if (folder == -1) return {};
  return SettleAsideNames(folder, true);
}

bool PosixFileSystem::NamesExistingFile(const std::string& path) {
  const auto [folder_text, name] = SplitLast(path);
  if (name.empty()) return false;
  const int folder = FolderFor(folder_text);
  if (folder == -1) return false;
  struct stat own;
  if (fstatat(folder, name.data(), &own, AT_SYMLINK_NOFOLLOW) != 0) return false;
  return (KindAttributes(folder, name.data(), own.st_mode) & Attribute::kDirectory) == 0;
}

bool PosixFileSystem::IsBareName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A loop, not find_first_of, which looks each byte up in the set it is given.
  for (const char byte : name) {
    if (byte == '/' || byte == '\0') return false;
  }
  return true;
}

conversion::RenameResult PosixFileSystem::Rename(const std::string& from, const std::string& to) {
  const auto [from_folder, from_name] = SplitLast(from);
  const auto [to_folder, to_name] = SplitLast(to);
  if (from_name.empty() || to_name.empty() || to_folder != from_folder) {
    return RenameResultOf(EINVAL);
  }
  const int folder = FolderFor(from_folder);
  // The folder is gone, or its text names another folder than the one listed.
  if (folder == -1) return RenameResultOf(errno == EACCES ? EACCES : ENOENT);
  return RenameNoReplace(folder, from_name.data(), folder, to_name.data(),
                         folder == held_folder_ ? held_facts_ : FolderFactsOf(folder));
}

void PosixFileSystem::AppendSortKey(std::string_view name, std::string& keys) {
  ShowName(name, collation_text_);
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

bool PosixFileSystem::AppendQuickSortKey(std::string_view name, std::string& keys) {
  if (!quick_keys_) quick_keys_ = std::make_unique<QuickSortKeys>(collator_);
  return quick_keys_->Append(name, keys);
}

std::pmr::memory_resource& PosixFileSystem::ListingMemory() { return LargePageMemory(); }

bool PosixFileSystem::NamesExistingFolder(const std::string& path) {
  struct stat target;
  return !path.empty() && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

std::vector<std::string> PosixFileSystem::ListFolders(const std::string& folder_text,
                                                      bool with_hidden) {
  const int folder_fd = OpenForReading(folder_text);
  if (folder_fd < 0) return {};
  bool saw_aside = false;  // the picker's listing settles nothing
  return FoldersInOrder(*this, with_hidden, [&](const EntryVisitor& visit) {
    ReadFolder(folder_fd, visit, saw_aside);
  });
}

int PosixFileSystem::FolderFor(std::string_view folder_text) {
  if (folder_text.empty()) return AT_FDCWD;
  if (held_folder_ >= 0 && folder_text == held_folder_text_) return held_folder_;
  const std::string path(folder_text);
  const int folder = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return -1;
  // The run converts the folder the user saw listed, not whatever its text
  // names by now (a folder swapped for a link to another, say).
  if (folder_text == listed_folder_text_ &&
      (!listed_folder_ || IdentityOf(folder) != listed_folder_)) {
    close(folder);
    errno = ENOENT;
    return -1;
  }
  HoldFolder(folder_text, folder);
  return folder;
}

std::optional<PosixFileSystem::FolderId> PosixFileSystem::IdentityOf(int descriptor) {
  struct stat own;
  if (descriptor < 0 || fstat(descriptor, &own) != 0) return std::nullopt;
  return FolderId{own.st_dev, own.st_ino};
}

void PosixFileSystem::HoldFolder(std::string_view folder_text, int descriptor) {
  if (held_folder_ >= 0) close(held_folder_);
  held_folder_ = descriptor;
  held_folder_text_ = descriptor >= 0 ? std::string(folder_text) : std::string();
  // Asked once a folder rather than once a rename: a call a file adds up.
  held_facts_ = descriptor >= 0 ? FolderFactsOf(descriptor) : FolderFacts{};
}

}  // namespace platform
