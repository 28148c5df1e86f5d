// The conversion of whole trees: every entry of a folder renamed by the naming
// rule, and with recursion every folder below it, each after its contents,
// read and forgotten one folder at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "FileSystem.h"
#include "FolderTree.h"
#include "FolderEvidence.h"
#include "NameRule.h"

namespace conversion {

struct TreeOptions {
  bool apply = false;         // rename; otherwise only say what would be renamed
  bool recursive = false;     // enter subfolders and rename folders too
  bool cross_mounts = false;  // enter folders of other file systems than the first
};

// What a walk found: names, by what happened (or would) to them.
struct TreeCounts {
  std::uint64_t changed = 0;  // renamed, or would be
  std::uint64_t stayed = 0;   // keep their names
  std::uint64_t taken = 0;    // left: the new name is another entry's
  std::uint64_t too_long = 0;
  std::uint64_t invalid_name = 0;  // left: the new name is no name the folder can hold
  std::uint64_t no_permission = 0;
  std::uint64_t gone = 0;            // left: no longer there
  std::uint64_t refused = 0;         // left for another reason
  std::uint64_t several_names = 0;   // left under more than one name
  std::uint64_t missing = 0;         // found under neither name, which stops the walk
  std::uint64_t unread_folders = 0;  // folders whose names could not be read
  std::uint64_t legacy = 0;          // of those that stay, names that still look legacy
  std::uint64_t folders_not_entered = 0;  // subfolders, in a walk that is not recursive
  std::uint64_t stranded = 0;  // files a stopped run left under a private name alone
  std::uint64_t relinked = 0;  // symbolic links whose text follows a renamed name now
  bool stopped = false;  // the listener asked to stop, or a file went missing

  std::uint64_t Left() const {
    return taken + too_long + invalid_name + no_permission + gone + refused + several_names +
           missing;
  }
  // Adds one name left for why.
  void CountLeft(RenameFailure why);
};

// Why a walk did not go somewhere.
enum class TreeNote {
  kUnreadable,       // a folder whose entries could not be read
  kOtherFileSystem,  // a folder on another file system, not entered
  kFolderLoop,       // a folder that is one of the folders above it (a bind mount)
  kLinkLoop,         // a symbolic link that resolves round in a circle
  kLinkAbove,        // a symbolic link to a folder above it
  kStranded,         // a file a stopped run left under a private name alone
};

class TreeListener {
 public:
  virtual ~TreeListener() = default;
  // The entry at from is about to be renamed to; false keeps it and stops the
  // walk. Only where renames are done.
  virtual bool Renaming(const std::string& from, const std::string& to) = 0;
  // The entry at from was renamed to, or would be renamed, the path to.
  virtual void Changed(const std::string& from, const std::string& to) = 0;
  // The entry at from keeps its name, which should become to, for why.
  virtual void Left(const std::string& from, const std::string& to, const RenameResult& why) = 0;
  // The symbolic link at path, which led to from, is about to be given the
  // text to, the names it led through having been renamed; false keeps it and
  // stops the walk. Only where renames are done.
  virtual bool Relinking(const std::string& path, const std::string& from,
                         const std::string& to) = 0;
  // The link at path leads by to now, or would.
  virtual void Relinked(const std::string& path, const std::string& from,
                        const std::string& to) = 0;
  // The link at path keeps the text from, which should become to, for why.
  virtual void RelinkLeft(const std::string& path, const std::string& from, const std::string& to,
                          const RenameResult& why) = 0;
  // The entry at path keeps a name that still looks legacy: one a reading was
  // not sure would be likely_to, or bytes that are no text (likely_to empty).
  virtual void LeftLegacy(const std::string& path, const std::string& likely_to) = 0;
  // path was not entered or followed; for kUnreadable, why says why.
  virtual void Noted(const std::string& path, TreeNote note, const ReadResult& why) = 0;
  // Once per entry; fraction_done estimates how much of the tree is behind.
  // False stops the walk before the next rename.
  virtual bool Step(std::uint64_t entries_done, double fraction_done) = 0;
};

class TreeConversion {
 public:
  TreeConversion(FileSystem& file_system, FolderTree& tree, const NameRule& name_rule,
                 TreeListener& listener, TreeOptions options);

  // Converts the files and links of the folder folder_text (with its
  // separator); with recursion its folders too, each after its own entries.
  // Hidden entries and devices, sockets and pipes keep their names. Then each
  // symbolic link met that led through a name renamed is given the new name.
  void ConvertFolder(const std::string& folder_text);

  // Converts the one entry name of folder_text.
  void ConvertEntry(const std::string& folder_text, std::string_view name);

  const TreeCounts& Counts() const { return counts_; }

 private:
  // A folder's entries, held while the folder and the ones below it are done.
  struct Listing {
    struct Item {
      std::uint32_t offset;  // into names
      std::uint32_t size;
      EntryKind kind;
    };
    std::string names;
    std::vector<Item> items;
    std::string_view Name(const Item& item) const {
      return {names.data() + item.offset, item.size};
    }
  };

  enum class Outcome { kEntered, kNotEntered, kUnreadable };
  // Reads folder_text into listing and enters it, unless it is a loop or on
  // another file system. named: a folder the user named, reached even through a link.
  Outcome Read(const std::string& folder_text, bool named, Listing& listing);
  void ConvertListed(const std::string& folder_text, const Listing& listing);
  // Done with folder_text, which Read entered.
  void Leave(const std::string& folder_text);
  void NoteLinkLoop(const std::string& path);
  // Gives each link met below top_text the names the walk renamed on its way.
  void Relink(const std::string& top_text);
  // Where the entry listed at listed_path below top_text is now.
  std::optional<std::string> PathNow(const std::string& top_text, const std::string& listed_path);
  // text, a link's in folder_text, with each name the walk renamed on its way
  // below top_text given its new name.
  std::string RelinkedText(const std::string& top_text, const std::string& folder_text,
                           const std::string& text);
  // Whether name, found in folder_text, was renamed by the walk (or would be)
  // to the name returned.
  std::optional<std::string> RenamedTo(const std::string& folder_text, const std::string& name);
  // Renames, or previews the rename of, name in folder_text, as the rule
  // chose and the names judged so far settle.
  void Rename(const std::string& folder_text, std::string_view name, const NameChoice& choice);
  // What a rename would meet in the dry run, with the renames it would have
  // made before it in the same folder.
  RenameResult Preview(const std::string& from, const std::string& to, std::string_view new_name);
  bool Step();
  double FractionDone() const;

  FileSystem& file_system_;
  FolderTree& tree_;
  const NameRule& name_rule_;
  TreeListener& listener_;
  const TreeOptions options_;
  TreeCounts counts_;
  // The names judged so far: one tree's names came to the disk the same way.
  FolderEvidence evidence_;
  std::uint64_t entries_done_ = 0;
  std::vector<EntryIdentity> open_folders_;  // the folder being done and those above it
  // For each open folder, parts done and parts in all: its files are one
  // part, each subfolder another.
  std::vector<std::pair<std::size_t, std::size_t>> progress_;
  // What the dry run's renames would have done to the names of a folder.
  struct Previewed {
    std::unordered_set<std::string> taken;
    std::unordered_set<std::string> freed;
  };
  // By folder text, for the open folders, whose subfolders' names come last.
  std::unordered_map<std::string, Previewed> previewed_;
  std::vector<std::string> links_;  // symbolic links met, by the paths they were listed at
};

}  // namespace conversion
