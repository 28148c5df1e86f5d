// The file system as a walk through a whole tree sees it: what each entry is,
// without following links, which folder a folder is, and what a rename would
// meet. Renames themselves go through FileSystem. One backend per platform.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"

namespace conversion {

// What an entry is, a symbolic link (or any reparse point) itself rather than
// what it points to.
enum class EntryKind : std::uint8_t {
  kFile,
  kFolder,
  kLink,
  kOther,  // a device, socket or pipe
};

// Which file or folder an entry is, whatever its name: two entries with the
// same identity are one.
struct EntryIdentity {
  std::uint64_t device = 0;  // the file system it is on
  std::uint64_t inode = 0;
  // The mount it was reached through, where the system tells (0 elsewhere): a
  // bind mount shows another folder of the same file system, on the same device.
  std::uint64_t mount = 0;
  // When it was made, in nanoseconds, where the system tells (0 elsewhere): a
  // file system may give a new file the number of one just deleted.
  std::uint64_t birth = 0;
  bool operator==(const EntryIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
  // Whether other lies on another file system or mount than this folder.
  bool OtherMount(const EntryIdentity& other) const {
    return device != other.device || (mount != 0 && other.mount != 0 && mount != other.mount);
  }
};

// Why a folder could not be read.
enum class ReadFailure {
  kNone,
  kNoPermission,
  kGone,        // it is no longer there
  kNotAFolder,  // its path names something else by now
  kRefused,     // another reason, given in detail
};

struct ReadResult {
  ReadFailure failure = ReadFailure::kNone;
  std::string detail;  // the system's own words, for kRefused
  explicit operator bool() const { return failure == ReadFailure::kNone; }
};

// Where a symbolic link leads, as far as a walk that never follows it cares.
struct LinkTarget {
  bool loops = false;                    // resolving it goes round in a circle of links
  std::optional<EntryIdentity> folder;  // the folder it reaches, if it reaches one
};

class FolderTree {
 public:
  // Says whether to read a folder, given its identity.
  using EnterCheck = std::function<bool(const EntryIdentity& identity)>;
  // Called once per entry but "." and "..", with its bare name; hidden as
  // the system marks names it does not show.
  using EntryVisitor = std::function<void(std::string_view name, EntryKind kind, bool hidden)>;

  virtual ~FolderTree() = default;

  // The separator between a folder text and a name.
  virtual char Separator() const = 0;

  // Where the last name of path starts: just after its last separator, or 0.
  virtual std::size_t NameStart(std::string_view path) const = 0;

  // Opens the folder folder_text (with its trailing separator) and, when enter
  // agrees on seeing its identity, visits its entries, links never followed,
  // and holds the folder until Leave.
  // A link in folder_text's place is followed only when follow_link is set
  // (for a folder the user named), else refused as kNotAFolder.
  virtual ReadResult ReadFolder(const std::string& folder_text, bool follow_link,
                                const EnterCheck& enter, const EntryVisitor& visit) = 0;

  // What path names, a link itself; nothing when nothing is there (or, with
  // why set, when it cannot be looked at).
  virtual std::optional<EntryKind> KindOf(const std::string& path, ReadResult& why) = 0;

  // Where the link at path leads.
  virtual LinkTarget FollowLink(const std::string& path) = 0;

  // Which entry path names, a link itself, where its file system keeps an
  // entry's identity through renames and mounts (not FAT, exFAT or a FUSE
  // file system, which number entries as they meet them); nothing elsewhere,
  // or when nothing can be looked at there.
  virtual std::optional<EntryIdentity> IdentityOf(const std::string& path) = 0;

  // Renames as FileSystem::Rename(from, to) does, with the same never-replacing
  // rename, in the folder ReadFolder read where it is still held: no path walk
  // per file, and the rename lands in the folder read even if it was moved.
  virtual RenameResult Rename(const std::string& from, const std::string& to) = 0;

  // As FileSystem::SettleLeftovers, in the folder ReadFolder read last, which
  // is still held: with apply false nothing is let go of, and the names that
  // would be left are returned.
  virtual std::vector<std::string> SettleLeftovers(const std::string& folder_text,
                                                   bool apply) = 0;

  // Lets go of the folder folder_text, once its entries and the names of its
  // subfolders are done.
  virtual void Leave(const std::string& folder_text) = 0;

  // The text of the symbolic link at path, as it is stored; nothing when path
  // holds no link, or a link this file system does not let be read.
  virtual std::optional<std::string> LinkText(const std::string& path) = 0;

  // Gives the symbolic link at path the text to where it still holds from,
  // swapping a new link in for it, so that nothing else under that name is
  // ever replaced. Below a held folder, each folder on the way is opened from
  // the one above it, never through a link.
  virtual RenameResult Relink(const std::string& path, const std::string& from,
                              const std::string& to) = 0;

  // What FileSystem::Rename(from, to) would meet now, without renaming: a
  // taken target, a name too long, no permission, or nothing in the way.
  virtual RenameResult PreviewRename(const std::string& from, const std::string& to) = 0;
};

}  // namespace conversion
