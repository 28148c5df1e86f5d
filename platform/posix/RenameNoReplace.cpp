// The rename chain of the Linux backend: each step is taken only where the
// file system refuses the one before it.
//
//  0. A new name longer than the folder takes, counted in that file system's
//     units, is refused before any call is handed it (fuse2fs turns itself
//     read-only after a link to one).
//  1. renameat2(RENAME_NOREPLACE): the kernel refuses a taken target atomically.
//  2. Refused (EINVAL, ENOSYS, EOPNOTSUPP: bindfs, fuse2fs, ntfs-3g, sshfs, 9p,
//     NFS): a hard link under the new name, which cannot replace either, seen
//     to hold the source's file before anything else happens. Then the old
//     name is moved aside to a private name in the same folder (a plain rename
//     moves whatever the name holds at that instant), checked to be the linked
//     file, and only then unlinked. A file found there instead, saved onto the
//     old name meanwhile, is linked back under it, which replaces nothing. A
//     failed unlink is undone the same way, back to the old name alone.
//  2'. A folder, which has no hard links: an empty folder made under the new
//     name claims it (mkdir never replaces), and a plain rename then replaces
//     only that empty folder. One no longer empty (something was put in it
//     meanwhile) is not replaced (ENOTEMPTY), and the folder keeps its name.
//  3. Hard links refused too (EOPNOTSUPP, ENOSYS, EMLINK, or EPERM for a file
//     the caller owns or may own: exFAT through FUSE): the target is checked
//     free, then plainly renamed. EPERM for another user's file may be
//     protected_hardlinks on a file system with links, so that file stays.
//  EEXIST where the target is the source's own file under a second name is a
//  rename interrupted between the link and the unlink: step 2's unlink
//  finishes it. sshfs gives each name of a file its own inode number and one
//  link, so there such a file is never recognised, and keeps both names.
//
// Nothing is unlinked that was not just seen under the private name, where no
// other program writes. What is left:
//  - step 3: a file created under the target between the check and the rename
//    is replaced;
//  - step 2': an empty folder put in place of the one made for the name, in
//    the instant between, is replaced; killed in that instant, the empty
//    folder made for the name stays;
//  - step 2, killed between the move aside and the unlink or the link back:
//    the file stays under a private name (".zamblix-aside-*"), the converted
//    file also under its new name, a saved one under that name alone;
//  - step 2, a file saved onto the old name in the instant the one found
//    there before is linked back: the newer keeps the name, the other stays
//    under its private name;
//  - step 2 on sshfs, which numbers inodes by name: a file is known by its
//    size, mode and mtime (to the second), so a file saved on the server onto
//    the old name alike in all three may be taken for the linked one and
//    unlinked.
#include "RenameNoReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>


namespace platform {

namespace {

// A system call repeated while a signal interrupts it.
template <typename Call>
int RetryOnInterrupt(Call call) {
  int result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// Which file a name holds, as the file system tells it.
struct FileId {
  dev_t device;
  ino_t inode;
  nlink_t links;
  uid_t owner;
  mode_t mode;
  off_t size;
  timespec modified;

  bool SameInode(const FileId& other) const {
    return device == other.device && inode == other.inode;
  }
  // What a file system that numbers inodes by name still tells apart.
  bool SameLooks(const FileId& other) const {
    return device == other.device && mode == other.mode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// What name holds, a symbolic link itself rather than what it points to;
// nothing, with errno set, when it holds nothing or cannot be looked at.
// fresh_links asks the file system itself, past FUSE's attribute cache, in
// which a link count may read 1 for a second after a link; it costs a round
// trip, and the file a name holds is never stale in that cache.
std::optional<FileId> FileAt(int folder, const char* name, bool fresh_links = false) {
  struct statx own;
  const int sync = fresh_links ? AT_STATX_FORCE_SYNC : AT_STATX_SYNC_AS_STAT;
  if (RetryOnInterrupt([&] {
        return statx(folder, name, AT_SYMLINK_NOFOLLOW | sync, STATX_BASIC_STATS, &own);
      }) == 0) {
    return FileId{makedev(own.stx_dev_major, own.stx_dev_minor),
                  own.stx_ino,
                  own.stx_nlink,
                  own.stx_uid,
                  own.stx_mode,
                  static_cast<off_t>(own.stx_size),
                  {own.stx_mtime.tv_sec, own.stx_mtime.tv_nsec}};
  }
  struct stat cached;  // kernels before 4.11 have no statx
  if (errno != ENOSYS ||
      RetryOnInterrupt([&] { return fstatat(folder, name, &cached, AT_SYMLINK_NOFOLLOW); }) != 0) {
    return std::nullopt;
  }
  return FileId{cached.st_dev,  cached.st_ino,  cached.st_nlink, cached.st_uid,
                cached.st_mode, cached.st_size, cached.st_mtim};
}

// The file a link made, and how it is known again under another name: by its
// inode, or where each name has its own inode number (sshfs) by its looks.
struct Linked {
  FileId file;
  bool by_looks;

  bool Is(const std::optional<FileId>& now) const {
    return now && (by_looks ? now->SameLooks(file) : now->SameInode(file));
  }
};

// UTF-16 units of a UTF-8 name: one a character, two beyond the BMP.
std::size_t Utf16Units(const char* name) {
  std::size_t units = 0;
  for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(name); *byte; ++byte) {
    if ((*byte & 0xC0) != 0x80) ++units;
    if (*byte >= 0xF0) ++units;
  }
  return units;
}

// True when target may be a name in target_folder. No longer than source in
// bytes and in UTF-16 units, it fits wherever source does. Else it is
// measured against the folder's limit in bytes, unless source is already
// longer than that in bytes, which shows that the file system counts UTF-16
// units (ntfs-3g, exFAT).
bool FitsFolder(const char* source, int target_folder, const char* target, long name_max) {
  const std::size_t source_bytes = std::strlen(source);
  const char* last = std::strrchr(target, '/');
  const char* target_name = last == nullptr ? target : last + 1;
  const std::size_t target_bytes = std::strlen(target_name);
  if (target_bytes <= source_bytes && Utf16Units(target_name) <= Utf16Units(source)) return true;
  long limit;
  if (last == nullptr) {
    limit = name_max >= 0 ? name_max : fpathconf(target_folder, _PC_NAME_MAX);
  } else {
    limit = pathconf(std::string(target, last - target + 1).c_str(), _PC_NAME_MAX);
  }
  if (limit < 0) return true;  // no limit the system knows of
  const std::size_t length =
      source_bytes > static_cast<std::size_t>(limit) ? Utf16Units(target_name) : target_bytes;
  return length <= static_cast<std::size_t>(limit);
}

constexpr std::string_view kAsidePrefix = ".zamblix-aside-";

// A free name, private to this run, in the folder that holds name: hidden,
// and unlike any name another program makes.
std::optional<std::string> AsideName(int folder, const char* name) {
  static std::atomic<unsigned> count{0};
  const char* last = std::strrchr(name, '/');
  const std::string folder_part = last == nullptr ? "" : std::string(name, last - name + 1);
  for (int tries = 0; tries < 100; ++tries) {
    std::string aside = folder_part + std::string(kAsidePrefix) + std::to_string(getpid()) + "-" +
                        std::to_string(count++);
    if (FileAt(folder, aside.c_str())) continue;
    if (errno == ENOENT) return aside;
    return std::nullopt;
  }
  errno = EEXIST;
  return std::nullopt;
}

// Unlinks name, true when it is gone. NFS answers an unlink retransmitted
// after it took effect with ENOENT.
bool Unlink(int folder, const char* name) {
  if (RetryOnInterrupt([&] { return unlinkat(folder, name, 0); }) == 0) return true;
  const int error = errno;
  if (error == ENOENT && !FileAt(folder, name) && errno == ENOENT) return true;
  errno = error;
  return false;
}

// Links the file under aside back under name (a link replaces nothing) and
// lets the private name go. False when name is taken again: the file
// stays under aside.
bool PutBack(int folder, const std::string& aside, const char* name) {
  if (RetryOnInterrupt([&] { return linkat(folder, aside.c_str(), folder, name, 0); }) != 0) {
    return false;
  }
  Unlink(folder, aside.c_str());
  return true;
}

// Takes name away while it holds file: moved aside to a private name, so
// that what is looked at is what is unlinked. Another file found there goes
// back under name. True when name no longer holds file; false, with errno
// set, when it still does.
bool TakeAway(int folder, const char* name, const Linked& file) {
  const std::optional<std::string> aside = AsideName(folder, name);
  if (!aside) return false;
  if (RetryOnInterrupt([&] { return renameat2(folder, name, folder, aside->c_str(), 0); }) != 0) {
    return errno == ENOENT;
  }
  if (!file.Is(FileAt(folder, aside->c_str()))) {
    PutBack(folder, *aside, name);
    return true;
  }
  if (Unlink(folder, aside->c_str())) return true;
  const int error = errno;
  if (!PutBack(folder, *aside, name)) return true;  // under its other name and the private one
  errno = error;
  return false;
}

// Takes source away, its file being under target too. True when the file is
// left under target alone, or when source holds another file by now, which
// keeps that name; false when source still holds it, rolled back to source
// alone where target can be taken away in turn.
bool DropOldName(int folder, const char* source, int target_folder, const char* target,
                 const Linked& linked) {
  if (TakeAway(folder, source, linked)) return true;
  const int error = errno;
  TakeAway(target_folder, target, linked);
  errno = error;
  return false;
}

// EEXIST from step 1 or 2: finishes a rename interrupted between the link and
// the unlink, when target holds source's file under a second name. One file
// with one link can be the same under two names only on a file system that
// ignores letter case, where unlinking the "old" name would lose it.
bool FinishInterruptedRename(int folder, const char* source, int target_folder,
                             const char* target) {
  if (folder == target_folder && std::strcmp(source, target) == 0) {
    errno = EEXIST;
    return false;
  }
  const std::optional<FileId> at_source = FileAt(folder, source, true);
  const std::optional<FileId> at_target = FileAt(target_folder, target);
  // A folder has no second name: one under both names is a file system that
  // ignores letter case, and its link count counts its subfolders.
  if (!at_source || !at_target || !at_source->SameInode(*at_target) || at_source->links < 2 ||
      S_ISDIR(at_source->mode)) {
    errno = EEXIST;
    return false;
  }
  return DropOldName(folder, source, target_folder, target, Linked{*at_target, false});
}

// What a successful link left under target, when that is source's file.
// Where each name has its own inode number and one link (sshfs), a file
// alike in its looks is taken for it; otherwise a file the link did not
// make, or none, is doubt, and both names stay as they are.
std::optional<Linked> SeenLinked(int target_folder, const char* target, const FileId& source) {
  const std::optional<FileId> at_target = FileAt(target_folder, target);
  if (at_target && at_target->SameInode(source)) return Linked{*at_target, false};
  const std::optional<FileId> fresh = at_target ? FileAt(target_folder, target, true) : at_target;
  if (fresh && fresh->links == 1 && source.links == 1 && fresh->SameLooks(source)) {
    return Linked{*fresh, true};
  }
  return std::nullopt;
}

// Whether the caller may own any file (CAP_FOWNER), which protected_hardlinks
// lets link whatever it owns.
bool MayOwnAnyFile() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// Step 3, for file systems with neither RENAME_NOREPLACE nor hard links.
bool RenameIfFree(int folder, const char* source, int target_folder, const char* target) {
  if (FileAt(target_folder, target)) {
    errno = EEXIST;
    return false;
  }
  if (errno != ENOENT) return false;
  return RetryOnInterrupt([&] { return renameat2(folder, source, target_folder, target, 0); }) == 0;
}

// Step 2' for a folder: claims target with an empty folder, then renames onto it.
bool RenameOntoEmptyFolder(int folder, const char* source, int target_folder, const char* target) {
  if (RetryOnInterrupt([&] { return mkdirat(target_folder, target, 0700); }) != 0) return false;
  if (RetryOnInterrupt([&] { return renameat2(folder, source, target_folder, target, 0); }) == 0) {
    return true;
  }
  const int error = errno;
  unlinkat(target_folder, target, AT_REMOVEDIR);  // removes it only while it is empty
  errno = error == ENOTEMPTY ? EEXIST : error;
  return false;
}

bool RefusesNoReplace(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// True when error from linkat means the file system has no hard links. EPERM
// does so only where protected_hardlinks cannot be why: for the owner, or a
// caller who may own any file.
bool RefusesLinks(int error, const FileId& source) {
  if (error == EPERM) return source.owner == geteuid() || MayOwnAnyFile();
  return error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

}  // namespace

bool IsAsideName(std::string_view name) {
  if (!name.starts_with(kAsidePrefix)) return false;
  name.remove_prefix(kAsidePrefix.size());
  const std::size_t dash = name.find('-');
  const auto digits = [](std::string_view part) {
    return !part.empty() && std::all_of(part.begin(), part.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
  };
  return dash != std::string_view::npos && digits(name.substr(0, dash)) &&
         digits(name.substr(dash + 1));
}

std::vector<std::string> SettleAsideNames(int folder, bool apply) {
  const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return {};
  DIR* const dir = fdopendir(listing);
  if (dir == nullptr) {
    close(listing);
    return {};
  }
  // The private names first, then, where one's file has other links, the
  // names of the folder that may be it (readdir tells inode numbers, which
  // are then asked again of the name itself).
  std::vector<std::pair<std::string, FileId>> asides;
  std::unordered_set<ino_t> linked;
  while (const dirent* entry = readdir(dir)) {
    if (!IsAsideName(entry->d_name)) continue;
    const std::optional<FileId> file = FileAt(folder, entry->d_name, true);
    if (!file) continue;  // gone meanwhile
    asides.emplace_back(entry->d_name, *file);
    if (S_ISREG(file->mode) && file->links >= 2) linked.insert(file->inode);
  }
  std::unordered_set<ino_t> named;
  if (!linked.empty()) {
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
      if (!linked.contains(entry->d_ino) || IsAsideName(entry->d_name)) continue;
      const std::optional<FileId> file = FileAt(folder, entry->d_name);
      if (file && S_ISREG(file->mode) && linked.contains(file->inode)) named.insert(file->inode);
    }
  }
  closedir(dir);
  // A file also under a name of its own in the folder loses nothing when its
  // private name goes; one with no other name here keeps it, to be told of.
  std::vector<std::string> left;
  for (const auto& [aside, file] : asides) {
    const bool named_too = named.contains(file.inode);
    if (!named_too || (apply && !Unlink(folder, aside.c_str()))) left.push_back(aside);
  }
  return left;
}

bool RenameNoReplace(int folder, const char* source, int target_folder, const char* target,
                     long name_max) {
  if (!FitsFolder(source, target_folder, target, name_max)) {
    errno = ENAMETOOLONG;
    return false;
  }
  if (RetryOnInterrupt([&] {
        return renameat2(folder, source, target_folder, target, RENAME_NOREPLACE);
      }) == 0) {
    return true;
  }
  if (errno == EEXIST) return FinishInterruptedRename(folder, source, target_folder, target);
  if (!RefusesNoReplace(errno)) return false;

  const std::optional<FileId> was_source = FileAt(folder, source);
  if (!was_source) return false;
  if (S_ISDIR(was_source->mode)) {
    return RenameOntoEmptyFolder(folder, source, target_folder, target);
  }
  if (RetryOnInterrupt([&] { return linkat(folder, source, target_folder, target, 0); }) != 0) {
    if (errno == EEXIST) return FinishInterruptedRename(folder, source, target_folder, target);
    if (RefusesLinks(errno, *was_source)) {
      return RenameIfFree(folder, source, target_folder, target);
    }
    return false;
  }
  const std::optional<Linked> linked = SeenLinked(target_folder, target, *was_source);
  if (!linked) {
    errno = EIO;
    return false;
  }
  return DropOldName(folder, source, target_folder, target, *linked);
}

conversion::RenameResult RenameResultOf(int error) {
  using conversion::RenameFailure;
  switch (error) {
    case EEXIST:
    case ENOTEMPTY:
      return {RenameFailure::kTargetTaken, {}};
    case ENAMETOOLONG:
      return {RenameFailure::kNameTooLong, {}};
    case EINVAL:
    case EILSEQ:
      return {RenameFailure::kInvalidName, {}};
    case EACCES:
    case EPERM:
    case EROFS:
      return {RenameFailure::kNoPermission, {}};
    case ENOENT:
    case ENOTDIR:
      return {RenameFailure::kGone, {}};
    default:
      return {RenameFailure::kRefused, std::strerror(error)};
  }
}

bool NameFitsFolder(const char* source, int target_folder, const char* target, long name_max) {
  return FitsFolder(source, target_folder, target, name_max);
}

}  // namespace platform
