// The rename chain of the Linux backend: each step is taken only where the
// file system refuses the one before it.
//
//  1. renameat2(RENAME_NOREPLACE): the kernel refuses a taken target atomically.
//  2. Refused (EINVAL, ENOSYS, EOPNOTSUPP: bindfs, fuse2fs, ntfs-3g, sshfs, 9p,
//     NFS): a hard link under the new name, which cannot replace either, then
//     the old name unlinked, but only while it still names the linked file.
//     A failed unlink is rolled back (the new name unlinked) only while the old
//     name still names that file, so the file always keeps one of its names.
//  3. Hard links refused too (EPERM, EOPNOTSUPP, ENOSYS, EMLINK: exFAT through
//     FUSE): the target is checked free, then plainly renamed.
//  EEXIST where the target is the source's own file under a second name is a
//  rename interrupted between the link and the unlink: the unlink finishes it.
//  sshfs gives each name of a file its own inode number and one link, so
//  there such a file is never recognised, and keeps both names.
//
// Remaining races, none of which a check can close since neither unlink nor
// rename can be made conditional on the file a name holds:
//  - step 2: a file saved onto the old name between the check and the unlink
//    is unlinked;
//  - step 2, on file systems without stable inode numbers (sshfs gives each
//    name its own): a file saved onto the old name between the first look at
//    it and the link ends up under both names;
//  - step 3: a file created under the target between the check and the rename
//    is replaced.
#include "RenameNoReplace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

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

  bool SameFile(const FileId& other) const {
    return device == other.device && inode == other.inode;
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
        return statx(folder, name, AT_SYMLINK_NOFOLLOW | sync, STATX_INO | STATX_NLINK, &own);
      }) == 0) {
    return FileId{makedev(own.stx_dev_major, own.stx_dev_minor), own.stx_ino, own.stx_nlink};
  }
  struct stat cached;  // kernels before 4.11 have no statx
  if (errno != ENOSYS ||
      RetryOnInterrupt([&] { return fstatat(folder, name, &cached, AT_SYMLINK_NOFOLLOW); }) != 0) {
    return std::nullopt;
  }
  return FileId{cached.st_dev, cached.st_ino, cached.st_nlink};
}

// True when now is the file known as first or, on a file system that gives
// each name of a file its own inode number, as second.
bool IsFile(const std::optional<FileId>& now, const FileId& first,
            const std::optional<FileId>& second) {
  return now && (now->SameFile(first) || (second && now->SameFile(*second)));
}

// Unlinks source, whose file target now holds too, while source still holds
// it. was_source is what source held before the link; linked, what target
// holds since. True when the file is left under target alone, or when source
// holds another file by now, which keeps that name; false, with both names
// left, when source cannot be looked at; false, rolled back to source alone,
// when the unlink fails.
bool DropOldName(int folder, const char* source, const FileId& was_source, int target_folder,
                 const char* target, const std::optional<FileId>& linked) {
  std::optional<FileId> now = FileAt(folder, source);
  if (!now) return errno == ENOENT;
  if (!IsFile(now, was_source, linked)) return true;
  if (RetryOnInterrupt([&] { return unlinkat(folder, source, 0); }) == 0) return true;

  const int unlink_error = errno;
  now = FileAt(folder, source);
  // NFS answers an unlink retransmitted after it took effect with ENOENT.
  if (!now && errno == ENOENT) return true;
  if (IsFile(now, was_source, linked)) {
    // The unlink really failed: back to the one name it had.
    if (linked && IsFile(FileAt(target_folder, target), *linked, std::nullopt)) {
      RetryOnInterrupt([&] { return unlinkat(target_folder, target, 0); });
    }
    errno = unlink_error;
    return false;
  }
  // Source holds another file now (which keeps it), or cannot be looked at:
  // rolling back could unlink the file's last name, so both names stay.
  errno = unlink_error;
  return now.has_value();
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
  if (!at_source || !at_target || !at_source->SameFile(*at_target) || at_source->links < 2) {
    errno = EEXIST;
    return false;
  }
  return DropOldName(folder, source, *at_source, target_folder, target, at_target);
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

bool RefusesNoReplace(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

bool RefusesLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

}  // namespace

bool RenameNoReplace(int folder, const char* source, int target_folder, const char* target) {
  if (RetryOnInterrupt([&] {
        return renameat2(folder, source, target_folder, target, RENAME_NOREPLACE);
      }) == 0) {
    return true;
  }
  if (errno == EEXIST) return FinishInterruptedRename(folder, source, target_folder, target);
  if (!RefusesNoReplace(errno)) return false;

  const std::optional<FileId> was_source = FileAt(folder, source);
  if (!was_source) return false;
  if (RetryOnInterrupt([&] { return linkat(folder, source, target_folder, target, 0); }) != 0) {
    if (errno == EEXIST) return FinishInterruptedRename(folder, source, target_folder, target);
    if (RefusesLinks(errno)) return RenameIfFree(folder, source, target_folder, target);
    return false;
  }
  return DropOldName(folder, source, *was_source, target_folder, target,
                     FileAt(target_folder, target));
}

}  // namespace platform
