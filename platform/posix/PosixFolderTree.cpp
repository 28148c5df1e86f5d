// Reading folders with readdir's own file kinds (a stat only where it has
// none), and the looks a dry run takes at a rename's target and folder.
#include "PosixFolderTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "RenameNoReplace.h"
#include "SystemFolderTree.h"

namespace platform {

namespace {

using conversion::EntryKind;
using conversion::ReadFailure;
using conversion::ReadResult;

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::kFile;
  if (S_ISDIR(mode)) return EntryKind::kFolder;
  if (S_ISLNK(mode)) return EntryKind::kLink;
  return EntryKind::kOther;
}

ReadResult ReadFailedWith(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return {ReadFailure::kNoPermission, {}};
    case ENOENT:
      return {ReadFailure::kGone, {}};
    case ENOTDIR:
    case ELOOP:
      return {ReadFailure::kNotAFolder, {}};
    default:
      return {ReadFailure::kRefused, std::strerror(error)};
  }
}

// path without the separators it ends in, unless it is the root.
std::string WithoutTrailingSeparators(const std::string& path) {
  const std::size_t end = path.find_last_not_of('/');
  return end == std::string::npos ? path : path.substr(0, end + 1);
}

// The folder a path's last name is in, as a path to open, and that name.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

std::unique_ptr<conversion::FolderTree> MakeSystemFolderTree() {
  return std::make_unique<PosixFolderTree>();
}

const PosixFolderTree::HeldFolder* PosixFolderTree::Held(std::string_view folder_text) const {
  for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
    if (held->folder_text == folder_text) return &*held;
  }
  return nullptr;
}

ReadResult PosixFolderTree::ReadFolder(const std::string& folder_text, bool follow_link,
                                       const EnterCheck& enter, const EntryVisitor& visit) {
  // A folder found in a listing is opened from the folder it was listed in,
  // never by its path: a folder above it swapped for a link meanwhile is not
  // followed, and no path grows too long. Nor is a link put in its own place
  // since (O_NOFOLLOW). A folder the user named is opened by its path.
  const std::string path = WithoutTrailingSeparators(folder_text);
  const std::size_t start = NameStart(path);
  const HeldFolder* parent =
      follow_link || start == 0 ? nullptr : Held(std::string_view(path).substr(0, start));
  int folder;
  if (parent != nullptr) {
    folder = openat(dirfd(parent->dir), path.c_str() + start,
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  } else {
    const std::string opened = folder_text.empty() ? "." : follow_link ? folder_text : path;
    folder = open(opened.c_str(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW));
  }
  if (folder < 0) return ReadFailedWith(errno);
  DIR* dir = fdopendir(folder);
  if (dir == nullptr) {
    const int error = errno;
    close(folder);
    return ReadFailedWith(error);
  }
  struct statx own;
  if (statx(folder, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &own) != 0) {
    const int error = errno;
    closedir(dir);
    return ReadFailedWith(error);
  }
  const auto device = static_cast<std::uint64_t>(makedev(own.stx_dev_major, own.stx_dev_minor));
  const std::uint64_t mount = (own.stx_mask & STATX_MNT_ID) != 0 ? own.stx_mnt_id : 0;
  if (!enter({device, own.stx_ino, mount})) {
    closedir(dir);
    return {};
  }
  // Two runs never convert one folder at once: the folder a run was given is
  // its own alone, and each folder below is shared by the runs walking it.
  // Held until the folder is let go of; a file system that keeps no such
  // locks keeps the runs apart no more than before.
  if (flock(folder, (follow_link ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    closedir(dir);
    return {ReadFailure::kRefused, "another run is converting it"};
  }
  read_aside_name_ = false;
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      error = errno;
      if (error == EINTR) continue;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    EntryKind kind;
    if (entry->d_type != DT_UNKNOWN) {
      kind = KindOfMode(DTTOIF(entry->d_type));
    } else {
      struct stat entry_stat;
      if (fstatat(folder, name, &entry_stat, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone
      kind = KindOfMode(entry_stat.st_mode);
    }
    if (name[0] == '.' && IsAsideName(name)) read_aside_name_ = true;
    visit(name, kind, name[0] == '.');
  }
  if (error != 0) {
    closedir(dir);
    return ReadFailedWith(error);
  }
  // Held until Leave, at every depth: the folders below are opened from it.
  held_.push_back({folder_text, dir, device});
  return {};
}

PosixFolderTree::~PosixFolderTree() {
  for (const HeldFolder& held : held_) closedir(held.dir);
}

conversion::RenameResult PosixFolderTree::Rename(const std::string& from, const std::string& to) {
  const std::size_t start = NameStart(from);
  if (start == from.size() || NameStart(to) != start || to.size() == start ||
      to.compare(0, start, from, 0, start) != 0) {
    return RenameResultOf(EINVAL);
  }
  const std::string_view folder_text(from.data(), start);
  const char* from_name = from.c_str() + start;
  const char* to_name = to.c_str() + start;
  if (const HeldFolder* held = Held(folder_text)) {
    const int folder = dirfd(held->dir);
    return RenameNoReplace(folder, from_name, folder, to_name, FactsOf(held->device, folder));
  }
  const std::string path = folder_text.empty() ? "." : std::string(folder_text);
  const int folder = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return RenameResultOf(errno == EACCES ? EACCES : ENOENT);
  const conversion::RenameResult result =
      RenameNoReplace(folder, from_name, folder, to_name, FolderFactsOf(folder));
  close(folder);
  return result;
}

void PosixFolderTree::Leave(const std::string& folder_text) {
  if (held_.empty() || held_.back().folder_text != folder_text) return;
  closedir(held_.back().dir);
  held_.pop_back();
}

FolderFacts PosixFolderTree::FactsOf(std::uint64_t device, int folder) {
  const auto [known, added] = facts_.try_emplace(device);
  if (added) known->second = FolderFactsOf(folder);
  return known->second;
}

PosixFolderTree::Entry PosixFolderTree::EntryOf(const std::string& path) const {
  const std::size_t start = NameStart(path);
  if (const HeldFolder* held = Held(std::string_view(path).substr(0, start))) {
    return {dirfd(held->dir), path.c_str() + start};
  }
  return {AT_FDCWD, path.c_str()};
}

std::optional<EntryKind> PosixFolderTree::KindOf(const std::string& path, ReadResult& why) {
  const Entry entry = EntryOf(path);
  struct stat own;
  if (fstatat(entry.folder, entry.name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
    why = ReadFailedWith(errno);
    if (why.failure == ReadFailure::kGone) why = {};
    return std::nullopt;
  }
  why = {};
  return KindOfMode(own.st_mode);
}

conversion::LinkTarget PosixFolderTree::FollowLink(const std::string& path) {
  const Entry entry = EntryOf(path);
  struct stat target;
  if (fstatat(entry.folder, entry.name, &target, 0) != 0) return {errno == ELOOP, std::nullopt};
  if (!S_ISDIR(target.st_mode)) return {};
  return {false, conversion::EntryIdentity{static_cast<std::uint64_t>(target.st_dev),
                                            static_cast<std::uint64_t>(target.st_ino)}};
}

std::vector<std::string> PosixFolderTree::SettleLeftovers(const std::string& folder_text,
                                                          bool apply) {
  if (!read_aside_name_) return {};
  const HeldFolder* held = Held(folder_text);
  if (held == nullptr) return {};
  return SettleAsideNames(dirfd(held->dir), apply);
}

std::optional<conversion::EntryIdentity> PosixFolderTree::IdentityOf(const std::string& path) {
  const Entry entry = EntryOf(path);
  struct statx own;
  if (statx(entry.folder, entry.name, AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &own) != 0) {
    return std::nullopt;
  }
  const auto device = static_cast<std::uint64_t>(makedev(own.stx_dev_major, own.stx_dev_minor));
  if (!facts_.contains(device)) {
    // Asked of the entry itself, which may be a mount point.
    const int own_fd = openat(entry.folder, entry.name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (own_fd < 0) return std::nullopt;
    FactsOf(device, own_fd);
    close(own_fd);
  }
  // Elsewhere the number says nothing tomorrow.
  if (!facts_.at(device).keeps_numbers) return std::nullopt;
  const std::uint64_t birth =
      (own.stx_mask & STATX_BTIME) != 0
          ? static_cast<std::uint64_t>(own.stx_btime.tv_sec) * 1'000'000'000 + own.stx_btime.tv_nsec
          : 0;
  return conversion::EntryIdentity{device, own.stx_ino, 0, birth};
}

conversion::RenameResult PosixFolderTree::PreviewRename(const std::string& from,
                                                        const std::string& to) {
  using conversion::RenameFailure;
  const Entry old_entry = EntryOf(from);
  const Entry new_entry = EntryOf(to);
  struct stat own;
  if (fstatat(old_entry.folder, old_entry.name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
    return {RenameFailure::kGone, {}};
  }
  struct stat taken;
  if (fstatat(new_entry.folder, new_entry.name, &taken, AT_SYMLINK_NOFOLLOW) == 0 &&
      !(S_ISREG(own.st_mode) && new_entry.folder != AT_FDCWD &&
        LooksLikePlaceholder(taken.st_mode, taken.st_size, taken.st_mtim) &&
        !FactsOf(taken.st_dev, new_entry.folder).kernel_renames)) {
    // The file's own second name, which the run keeps as it is.
    if (taken.st_dev == own.st_dev && taken.st_ino == own.st_ino && own.st_nlink >= 2 &&
        !S_ISDIR(own.st_mode)) {
      return {RenameFailure::kUnderSeveralNames, {}, {old_entry.name, new_entry.name}};
    }
    return {RenameFailure::kTargetTaken, {}};
  }
  int folder = old_entry.folder;
  bool opened = false;
  if (folder == AT_FDCWD) {
    const std::string folder_path = SplitLast(from).first;
    folder = open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return {RenameFailure::kGone, {}};
    opened = true;
  }
  const char* from_name = from.c_str() + NameStart(from);
  const char* to_name = to.c_str() + NameStart(to);
  conversion::RenameResult result;
  if (!NameFitsFolder(from_name, folder, to_name)) {
    result = {RenameFailure::kNameTooLong, {}};
  } else if (faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0 &&
             (errno == EACCES || errno == EPERM || errno == EROFS)) {
    result = {RenameFailure::kNoPermission, {}};
  }
  if (opened) close(folder);
  return result;
}

std::pair<int, const char*> PosixFolderTree::OpenFolderOf(const std::string& path) const {
  const std::size_t start = NameStart(path);
  const char* const name = path.c_str() + start;
  // The innermost held folder whose text starts path.
  const HeldFolder* above = nullptr;
  for (auto held = held_.rbegin(); held != held_.rend() && above == nullptr; ++held) {
    if (held->folder_text.size() <= start && path.starts_with(held->folder_text)) above = &*held;
  }
  if (above == nullptr) {
    const std::string folder = start == 0 ? "." : path.substr(0, start);
    return {open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC), name};
  }
  int folder = dup(dirfd(above->dir));
  for (std::size_t from = above->folder_text.size(); folder >= 0 && from < start;) {
    const std::size_t end = path.find('/', from);
    const std::string step = path.substr(from, end - from);
    from = end + 1;
    if (step.empty() || step == ".") continue;
    const int below =
        openat(folder, step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    close(folder);
    errno = error;
    folder = below;
  }
  return {folder, name};
}

std::optional<std::string> PosixFolderTree::LinkText(const std::string& path) {
  const auto [folder, name] = OpenFolderOf(path);
  if (folder < 0) return std::nullopt;
  std::string text(256, '\0');
  for (;;) {
    const ssize_t length = readlinkat(folder, name, text.data(), text.size());
    if (length < 0) {
      close(folder);
      return std::nullopt;
    }
    if (static_cast<std::size_t>(length) < text.size()) {
      close(folder);
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

conversion::RenameResult PosixFolderTree::Relink(const std::string& path, const std::string& from,
                                                 const std::string& to) {
  using conversion::RenameFailure;
  const auto [folder, name] = OpenFolderOf(path);
  if (folder < 0) return RenameResultOf(errno);
  // The new link is made under a private name and swapped in atomically;
  // what comes out is looked at, and anything but the old link goes back.
  const auto leads_by_from = [&, folder = folder](const char* link) {
    std::string text(from.size() + 1, '\0');  // one byte over, to tell a longer text
    const ssize_t length = readlinkat(folder, link, text.data(), text.size());
    return length == static_cast<ssize_t>(from.size()) && text.compare(0, from.size(), from) == 0;
  };
  conversion::RenameResult result;
  const std::optional<std::string> private_name = FreeAsideName(folder);
  const std::string aside = private_name.value_or(std::string());
  if (!leads_by_from(name)) {
    result = {RenameFailure::kGone, {}};
  } else if (!private_name) {
    result = RenameResultOf(errno);
  } else if (symlinkat(to.c_str(), folder, aside.c_str()) != 0) {
    result = RenameResultOf(errno);
  } else if (renameat2(folder, aside.c_str(), folder, name, RENAME_EXCHANGE) != 0) {
    result = RenameResultOf(errno == EINVAL ? EOPNOTSUPP : errno);
    unlinkat(folder, aside.c_str(), 0);
  } else {
    // readlinkat reads only a link: what came out is the old link itself.
    if (leads_by_from(aside.c_str())) {
      unlinkat(folder, aside.c_str(), 0);
    } else {
      // Something was put in the link's place meanwhile: it keeps it.
      if (renameat2(folder, aside.c_str(), folder, name, RENAME_EXCHANGE) == 0) {
        unlinkat(folder, aside.c_str(), 0);
      }
      result = {RenameFailure::kGone, {}};
    }
  }
  close(folder);
  return result;
}

}  // namespace platform
