// The file system as the conversion code sees it: byte-string paths exactly as
// the system's byte interface holds them, and Windows attribute bits. One
// backend per platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace conversion {

// Why a rename left its file under the old name.
enum class RenameFailure {
  kNone,          // nothing failed: the file has its new name
  kTargetTaken,   // another entry of the folder already has the new name
  kNameTooLong,   // the new name is longer than the folder allows
  kInvalidName,   // the new name is no name this file system can hold in that folder
  kNoPermission,  // the file or its folder may not be changed, or the disk is read-only
  kGone,          // the file is no longer where it was listed
  kRefused,       // the file system refused for another reason, given in detail
  kUnderSeveralNames,  // the file is under more than one name, its old one among them or not
  kMissing,  // the file is under neither its old name nor its new one: the run stops
};

// The outcome of one rename; true when the file was renamed.
struct RenameResult {
  RenameFailure failure = RenameFailure::kNone;
  // For kRefused, the system's own words for its error, in its text encoding.
  std::string detail;
  // For kUnderSeveralNames, every name the file is under, bare names of its folder.
  std::vector<std::string> names = {};

  explicit operator bool() const { return failure == RenameFailure::kNone; }
};

// Windows file attribute bits, the vocabulary every backend reports in.
enum Attribute : std::uint32_t {
  kReadOnly = 0x1,
  kHidden = 0x2,
  kSystem = 0x4,
  kVolumeLabel = 0x8,
  kDirectory = 0x10,
};

// How far a listing got.
enum class Enumeration {
  kWhole,     // every entry was visited
  kNone,      // the pattern could not be searched: nothing was visited
  kBrokeOff,  // reading failed partway: the entries visited are some of them
};

class FileSystem {
 public:
  using EntryVisitor = std::function<void(std::string_view name, std::uint32_t attributes)>;

  virtual ~FileSystem() = default;

  // Calls visit once per directory entry matching pattern ("<folder>*.*"),
  // with its bare name and at least its hidden, system, volume-label and
  // directory bits, and says how far it got.
  virtual Enumeration Enumerate(const std::string& pattern, const EntryVisitor& visit) = 0;

  // True when path names an existing entry whose directory bit is clear.
  virtual bool NamesExistingFile(const std::string& path) = 0;

  // True when name, in the system's byte encoding, is one whole name: after a
  // folder text it names an entry of that folder, never one of another folder.
  virtual bool IsBareName(std::string_view name) = 0;

  // Renames from to to, two paths that differ in their last name alone; never
  // replaces an existing entry. When nothing was renamed, an ordinary outcome,
  // the result says why.
  virtual RenameResult Rename(const std::string& from, const std::string& to) = 0;

  // Appends to keys the sort key of name: keys compare bytewise as the user's
  // locale compares names with letter case ignored, equal names equal.
  virtual void AppendSortKey(std::string_view name, std::string& keys) = 0;

  // Appends to keys a quick sort key of name and returns true where the
  // backend can make one far more cheaply: quick keys compare among
  // themselves as sort keys do, but never with sort keys. False, appending
  // nothing, otherwise.
  virtual bool AppendQuickSortKey(std::string_view /*name*/, std::string& /*keys*/) {
    return false;
  }

  // Lets go of the private names a rename stopped halfway (the program
  // killed) left in the folder folder_text, where their file also has a name
  // of its own there, and returns the rest: files under such a name alone,
  // for the user to be told of. A backend whose renames never leave such a
  // name has none.
  virtual std::vector<std::string> SettleLeftovers(const std::string& /*folder_text*/) {
    return {};
  }

  // Where a listing of a large folder keeps its names and sort keys, tens of
  // megabytes for a million files: a backend may hand out memory the system
  // fills more cheaply than the free store's. It must outlive every list
  // made from it.
  virtual std::pmr::memory_resource& ListingMemory() { return *std::pmr::new_delete_resource(); }
};

}  // namespace conversion
