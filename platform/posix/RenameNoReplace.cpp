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
//     old name meanwhile, is linked back under it, which replaces nothing.
//  2'. A folder, which has no hard links: an empty folder made under the new
//     name claims it (mkdir never replaces), and a plain rename then replaces
//     only that empty folder. One no longer empty (something was put in it
//     meanwhile) is not replaced (ENOTEMPTY), and the folder keeps its name.
//  3. Hard links refused too (EOPNOTSUPP, ENOSYS, EMLINK, or EPERM for a file
//     the caller owns or may own: exFAT and FAT through FUSE): an empty file
//     made exclusively under the new name claims it, and a plain rename then
//     replaces only that. EPERM for another user's file may be
//     protected_hardlinks on a file system with links, so that file stays.
//
// Where the kernel's own file system renames, its answer is what happened. A
// FUSE or network server's is not taken on trust: after the last step, each
// name the file may have (old, new, private) is looked at, and the outcome is
// what they hold. Done only when the new name alone holds the file; a file
// under several names is reported with them all; one under none stops the
// run. A private name that cannot be unlinked stays, for the next run in the
// folder to let go of, rather than the file being given a third name.
//
// EEXIST where the new name is the source's own file under a second name (the
// user's own link, or a run stopped between the link and the move aside) is
// reported as one file under two names, and both stay: which one the user
// means to keep is not the run's to guess. sshfs gives each name of a file
// its own inode number and one link, so there such a file reads as taken.
//
// Nothing is unlinked that was not just seen under the private name, where no
// other program writes. What is left:
//  - step 3: killed between the claim and the rename, the empty file made for
//    the name stays, and the next run renames onto it; an empty file of
//    another's under that very name, dated to that very second, would be
//    taken for one. Another program saving onto the name through a rename
//    of its own in the instant before the rename replaces the empty file,
//    and is then replaced;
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
#include <sys/statfs.h>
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

// The time an empty file claiming a new name is marked with: midnight UTC,
// New Year's Day 1980, the first moment FAT records, which no file saved
// today has.
constexpr timespec kPlaceholderTime = {315532800, 0};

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

// Whether the caller may own any file (CAP_FOWNER), which protected_hardlinks
// lets link whatever it owns.
bool MayOwnAnyFile() {
  __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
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

// One rename through the chain, which keeps every name it gave the file, so
// that what is reported at the end is what the names hold then.
class Renaming {
 public:
  Renaming(int folder, const char* source, int target_folder, const char* target)
      : folder_(folder), source_(source), target_folder_(target_folder), target_(target) {}

  conversion::RenameResult Run(const FolderFacts& facts) {
    if (!FitsFolder(source_, target_folder_, target_, facts.name_max)) {
      return RenameResultOf(ENAMETOOLONG);
    }
    // Where a server answers for the kernel, the file is known first, so that
    // the rename it says it did can be seen.
    std::optional<FileId> was_source;
    if (!facts.kernel_renames) {
      was_source = FileAt(folder_, source_);
      if (!was_source) return RenameResultOf(errno);
    }
    if (RetryOnInterrupt([&] {
          return renameat2(folder_, source_, target_folder_, target_, RENAME_NOREPLACE);
        }) == 0) {
      if (!was_source) return {};
      file_ = Linked{*was_source, false};
      return Seen(0);
    }
    if (errno == EEXIST) return Taken(facts);
    if (!RefusesNoReplace(errno)) return RenameResultOf(errno);
    if (!was_source) {
      was_source = FileAt(folder_, source_);
      if (!was_source) return RenameResultOf(errno);
    }
    file_ = Linked{*was_source, false};
    if (S_ISDIR(was_source->mode)) return OntoEmptyFolder();
    if (RetryOnInterrupt([&] { return linkat(folder_, source_, target_folder_, target_, 0); }) !=
        0) {
      if (errno == EEXIST) return Taken(facts);
      if (RefusesLinks(errno, *was_source)) return OntoPlaceholder();
      return RenameResultOf(errno);
    }
    if (!SeenLinked()) return Seen(EIO);
    if (TakeAway(folder_, source_)) return Seen(0);
    // Still under its old name: back to that alone, where the new one can go.
    const int error = errno;
    TakeAway(target_folder_, target_);
    return Seen(error);
  }

 private:
  // A name this rename may have left the file under.
  struct Name {
    int folder;
    std::string name;
  };

  // EEXIST. The new name may hold the empty file a stopped run claimed it
  // with, where a server renames without links: the rename replaces that.
  // It may be another name of the file itself, as the user's own link or a
  // run stopped between the link and the move aside leaves it: both stay.
  // Else it is another entry's. One file with one link can be the same under
  // two names only on a file system that ignores letter case, and a folder
  // has no second name.
  conversion::RenameResult Taken(const FolderFacts& facts) {
    const std::optional<FileId> at_source = FileAt(folder_, source_, true);
    const std::optional<FileId> at_target = FileAt(target_folder_, target_);
    if (!facts.kernel_renames && at_source && S_ISREG(at_source->mode) && at_target &&
        !at_source->SameInode(*at_target) && IsPlaceholder(at_target)) {
      file_ = Linked{*at_source, false};
      return OntoPlaceholder();
    }
    if (at_source && at_target && at_source->SameInode(*at_target) && at_source->links >= 2 &&
        !S_ISDIR(at_source->mode)) {
      return {conversion::RenameFailure::kUnderSeveralNames, {}, {source_, target_}};
    }
    return RenameResultOf(EEXIST);
  }

  // Whether what the link left under the new name is the file. Where each
  // name has its own inode number and one link (sshfs), a file alike in its
  // looks is taken for it.
  bool SeenLinked() {
    const std::optional<FileId> at_target = FileAt(target_folder_, target_);
    if (at_target && at_target->SameInode(file_.file)) {
      file_.file = *at_target;
      return true;
    }
    const std::optional<FileId> fresh =
        at_target ? FileAt(target_folder_, target_, true) : at_target;
    if (fresh && fresh->links == 1 && file_.file.links == 1 && fresh->SameLooks(file_.file)) {
      file_ = Linked{*fresh, true};
      return true;
    }
    return false;
  }

  // A free private name in folder, kept to be looked at in the end.
  std::optional<std::string> Aside(int folder, const char* name) {
    std::optional<std::string> aside = AsideName(folder, name);
    if (aside) asides_.push_back({folder, *aside});
    return aside;
  }

  // Links the file under aside back under name (a link replaces nothing) and
  // lets the private name go.
  void PutBack(int folder, const std::string& aside, const char* name) {
    if (RetryOnInterrupt([&] { return linkat(folder, aside.c_str(), folder, name, 0); }) == 0) {
      Unlink(folder, aside.c_str());
    }
  }

  // Takes name away while it holds the file: moved aside to a private name,
  // so that what is looked at is what is unlinked. Another file found there
  // goes back under name. False, with errno set, when name still holds the
  // file.
  bool TakeAway(int folder, const char* name) {
    const std::optional<std::string> aside = Aside(folder, name);
    if (!aside) return false;
    if (RetryOnInterrupt([&] { return renameat2(folder, name, folder, aside->c_str(), 0); }) != 0) {
      return errno == ENOENT;
    }
    const std::optional<FileId> moved = FileAt(folder, aside->c_str());
    if (!moved) {
      // Answered as done, yet nothing is there: name may hold the file still.
      if (errno == ENOENT && file_.Is(FileAt(folder, name))) {
        errno = EIO;
        return false;
      }
      return true;  // what each name holds is looked at in the end
    }
    if (!file_.Is(moved)) {
      PutBack(folder, *aside, name);
      return true;
    }
    // A private name that cannot go stays, for the next run in this folder
    // to let go of: putting the file back would only give it a third name.
    Unlink(folder, aside->c_str());
    return true;
  }

  // A folder, which has no hard links: an empty folder made under the new
  // name claims it (mkdir never replaces), and a plain rename then replaces
  // only that empty folder.
  conversion::RenameResult OntoEmptyFolder() {
    if (RetryOnInterrupt([&] { return mkdirat(target_folder_, target_, 0700); }) != 0) {
      return RenameResultOf(errno);
    }
    if (PlainRename()) return Seen(0);
    const int error = errno;
    unlinkat(target_folder_, target_, AT_REMOVEDIR);  // removes it only while it is empty
    return Seen(error == ENOTEMPTY ? EEXIST : error);
  }

  // A file system with no hard links: an empty file made exclusively under
  // the new name claims it, and a plain rename then replaces only that.
  // Another program saving onto the name meanwhile finds it taken, or
  // replaces the empty file, and then keeps its own. The empty file is
  // marked by its time, so that one a stopped run left is known again.
  conversion::RenameResult OntoPlaceholder() {
    const int made = RetryOnInterrupt([&] {
      return openat(target_folder_, target_, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                    0600);
    });
    if (made < 0) {
      const int error = errno;
      if (error != EEXIST || !IsPlaceholder(FileAt(target_folder_, target_))) {
        return RenameResultOf(error);
      }
    } else {
      struct stat own;
      const bool known = fstat(made, &own) == 0;
      const timespec marks[2] = {kPlaceholderTime, kPlaceholderTime};
      const bool marked = futimens(made, marks) == 0;
      close(made);
      const std::optional<FileId> now = FileAt(target_folder_, target_);
      if (!marked || !IsPlaceholder(now)) {
        // The empty file made here goes while it is there; whatever another
        // program put in its place stays.
        if (known && now && now->inode == own.st_ino && now->size == 0) {
          Unlink(target_folder_, target_);
        }
        return RenameResultOf(EEXIST);
      }
    }
    if (PlainRename()) return Seen(0);
    const int error = errno;
    if (IsPlaceholder(FileAt(target_folder_, target_))) Unlink(target_folder_, target_);
    const conversion::RenameResult result = Seen(error);
    // Refused because a name is taken, though only by the empty file made for it.
    if (error == EEXIST && result.failure == conversion::RenameFailure::kTargetTaken) {
      return {conversion::RenameFailure::kRefused,
              "the file system does not rename a file onto a name another file holds"};
    }
    return result;
  }

  // Renames source onto target, replacing whatever target holds.
  bool PlainRename() {
    return RetryOnInterrupt([&] {
             return renameat2(folder_, source_, target_folder_, target_, 0);
           }) == 0;
  }

  // An empty file this chain made to claim a name, by this run or one stopped.
  bool IsPlaceholder(const std::optional<FileId>& file) const {
    return file && !file_.Is(file) && LooksLikePlaceholder(file->mode, file->size, file->modified);
  }

  // What the rename came to, from the names that hold the file now: done
  // when the new name alone is seen to; error (0 where every step answered
  // success) when the old name alone does. A name that cannot be looked at
  // may hold it.
  conversion::RenameResult Seen(int error) {
    using conversion::RenameFailure;
    std::vector<std::string> names;
    int look_error = 0;
    const auto holds = [&](int folder, const char* name) {
      const std::optional<FileId> now = FileAt(folder, name);
      if (!now && errno != ENOENT) {
        look_error = errno;
      } else if (!file_.Is(now)) {
        return false;
      }
      names.emplace_back(name);
      return true;
    };
    const bool at_source = holds(folder_, source_);
    const bool at_target = holds(target_folder_, target_);
    for (const Name& aside : asides_) holds(aside.folder, aside.name.c_str());
    if (names.empty()) return {RenameFailure::kMissing, {}};
    if (names.size() > 1) return {RenameFailure::kUnderSeveralNames, {}, std::move(names)};
    if (look_error != 0) {
      return {RenameFailure::kRefused, "what its name holds could not be looked at: " +
                                           std::string(std::strerror(look_error))};
    }
    if (at_target) return {};
    if (at_source) {
      if (error != 0) return RenameResultOf(error);
      return {RenameFailure::kRefused, "the file system answered that it renamed it, but it did not"};
    }
    return {RenameFailure::kUnderSeveralNames, {}, std::move(names)};  // a private name alone
  }

  const int folder_;
  const char* const source_;
  const int target_folder_;
  const char* const target_;
  Linked file_{};
  std::vector<Name> asides_;
};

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
  // FUSE servers may list other numbers than they tell of a name (fuse2fs):
  // there every name is asked.
  bool listed_numbers_true = true;
  while (const dirent* entry = readdir(dir)) {
    if (!IsAsideName(entry->d_name)) continue;
    const std::optional<FileId> file = FileAt(folder, entry->d_name, true);
    if (!file) continue;  // gone meanwhile
    asides.emplace_back(entry->d_name, *file);
    if (S_ISREG(file->mode) && file->links >= 2) linked.insert(file->inode);
    if (entry->d_ino != file->inode) listed_numbers_true = false;
  }
  std::unordered_set<ino_t> named;
  if (!linked.empty()) {
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
      if ((listed_numbers_true && !linked.contains(entry->d_ino)) || IsAsideName(entry->d_name)) {
        continue;
      }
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

bool LooksLikePlaceholder(mode_t mode, off_t size, const timespec& modified) {
  return S_ISREG(mode) && size == 0 && modified.tv_sec == kPlaceholderTime.tv_sec &&
         modified.tv_nsec == kPlaceholderTime.tv_nsec;
}

std::optional<std::string> FreeAsideName(int folder) { return AsideName(folder, ""); }

FolderFacts FolderFactsOf(int folder) {
  // The file systems whose renames a server outside the kernel answers for.
  constexpr long kFuse = 0x65735546, kNfs = 0x6969, kSmb = 0x517B, kSmb2 = 0xFE534D42,
                 kCifs = 0xFF534D42, k9p = 0x01021997, kCeph = 0x00C36400, kAfs = 0x6B414653,
                 kCoda = 0x73757245;
  constexpr long kMsdos = 0x4D44, kExfat = 0x2011BAB0;
  FolderFacts facts;
  // The working folder (no folder chosen) is asked by its name.
  facts.name_max = folder == AT_FDCWD ? pathconf(".", _PC_NAME_MAX) : fpathconf(folder, _PC_NAME_MAX);
  struct statfs file_system;
  if ((folder == AT_FDCWD ? statfs(".", &file_system) : fstatfs(folder, &file_system)) == 0) {
    const long type = static_cast<long>(file_system.f_type);
    facts.kernel_renames = type != kFuse && type != kNfs && type != kSmb && type != kSmb2 &&
                           type != kCifs && type != k9p && type != kCeph && type != kAfs &&
                           type != kCoda;
    facts.keeps_numbers = type != kMsdos && type != kExfat && type != kFuse;
  }
  return facts;
}

conversion::RenameResult RenameNoReplace(int folder, const char* source, int target_folder,
                                         const char* target, const FolderFacts& facts) {
  return Renaming(folder, source, target_folder, target).Run(facts);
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
