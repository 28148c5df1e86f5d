// Reading folders with readdir's own file kinds (a stat only where it has
// none), and the looks a dry run takes at a rename's target and folder.
#include "PosixFolderTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

ReadResult PosixFolderTree::ReadFolder(const std::string& folder_text, bool follow_link,
                                       const EnterCheck& enter, const EntryVisitor& visit) {
  // A folder found in a listing is opened without following a link put in
  // its place since; O_NOFOLLOW looks at the last name, so it must not end in '/'.
  const std::string path = folder_text.empty() ? "."
                           : follow_link       ? folder_text
                                               : WithoutTrailingSeparators(folder_text);
  const int folder =
      open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW));
  if (folder < 0) return ReadFailedWith(errno);
  DIR* dir = fdopendir(folder);
  if (dir == nullptr) {
    const int error = errno;
    close(folder);
    return ReadFailedWith(error);
  }
  struct stat own;
  if (fstat(folder, &own) != 0) {
    const int error = errno;
    closedir(dir);
    return ReadFailedWith(error);
  }
  const auto device = static_cast<std::uint64_t>(own.st_dev);
  if (!enter({device, static_cast<std::uint64_t>(own.st_ino)})) {
    closedir(dir);
    return {};
  }
  int error = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) {
      error = errno;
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
    visit(name, kind, name[0] == '.');
  }
  if (error != 0 || held_.size() >= kMostHeld) {
    closedir(dir);
  } else {
    held_.push_back({folder_text, dir, device});
  }
  return error != 0 ? ReadFailedWith(error) : ReadResult{};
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
  for (auto held = held_.rbegin(); held != held_.rend(); ++held) {
    if (held->folder_text != folder_text) continue;
    const int folder = dirfd(held->dir);
    if (RenameNoReplace(folder, from_name, folder, to_name, NameMax(held->device, folder))) {
      return {};
    }
    return RenameResultOf(errno);
  }
  const std::string path = folder_text.empty() ? "." : std::string(folder_text);
  const int folder = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return RenameResultOf(errno == EACCES ? EACCES : ENOENT);
  const bool renamed = RenameNoReplace(folder, from_name, folder, to_name);
  const int error = errno;
  close(folder);
  return renamed ? conversion::RenameResult{} : RenameResultOf(error);
}

void PosixFolderTree::Leave(const std::string& folder_text) {
  if (held_.empty() || held_.back().folder_text != folder_text) return;
  closedir(held_.back().dir);
  held_.pop_back();
}

long PosixFolderTree::NameMax(std::uint64_t device, int folder) {
  const auto [known, added] = name_max_.try_emplace(device, -1);
  if (added) known->second = fpathconf(folder, _PC_NAME_MAX);
  return known->second;
}

std::optional<EntryKind> PosixFolderTree::KindOf(const std::string& path, ReadResult& why) {
  struct stat own;
  if (lstat(path.c_str(), &own) != 0) {
    why = ReadFailedWith(errno);
    if (why.failure == ReadFailure::kGone) why = {};
    return std::nullopt;
  }
  why = {};
  return KindOfMode(own.st_mode);
}

conversion::LinkTarget PosixFolderTree::FollowLink(const std::string& path) {
  struct stat target;
  if (stat(path.c_str(), &target) != 0) return {errno == ELOOP, std::nullopt};
  if (!S_ISDIR(target.st_mode)) return {};
  return {false, conversion::FolderIdentity{static_cast<std::uint64_t>(target.st_dev),
                                            static_cast<std::uint64_t>(target.st_ino)}};
}

conversion::RenameResult PosixFolderTree::PreviewRename(const std::string& from,
                                                        const std::string& to) {
  using conversion::RenameFailure;
  struct stat own;
  if (lstat(from.c_str(), &own) != 0) return {RenameFailure::kGone, {}};
  if (lstat(to.c_str(), &own) == 0) return {RenameFailure::kTargetTaken, {}};
  const auto [folder_path, from_name] = SplitLast(from);
  const std::string to_name = SplitLast(to).second;
  const int folder = open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return {RenameFailure::kGone, {}};
  conversion::RenameResult result;
  if (!NameFitsFolder(from_name.c_str(), folder, to_name.c_str())) {
    result = {RenameFailure::kNameTooLong, {}};
  } else if (faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0 &&
             (errno == EACCES || errno == EPERM || errno == EROFS)) {
    result = {RenameFailure::kNoPermission, {}};
  }
  close(folder);
  return result;
}

}  // namespace platform
