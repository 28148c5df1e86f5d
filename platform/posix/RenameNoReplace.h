// A rename that never replaces an existing name, on every Linux file system.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"

namespace platform {

// What the rename chain needs to know of the file system a folder is on.
struct FolderFacts {
  long name_max = -1;  // its longest name (fpathconf's _PC_NAME_MAX); -1: none known
  // The kernel's own file system does the renames, and its answer is what
  // happened; a server's (FUSE, network) is looked at after each step.
  bool kernel_renames = false;
  // An entry keeps its number through renames and mounts: not on FAT and
  // exFAT, which number an inode each time it is read in, nor FUSE, whose
  // servers number as they please.
  bool keeps_numbers = false;
};

// Asks the file system the folder (or any entry) open on folder is on.
FolderFacts FolderFactsOf(int folder);

// Renames source (relative to folder) to target (relative to target_folder),
// unless target exists. Done when the file is under target and no longer under
// source; otherwise the file keeps its old name, or is reported under the
// names it has now (kUnderSeveralNames), or under
// none (kMissing). facts are target_folder's.
conversion::RenameResult RenameNoReplace(int folder, const char* source, int target_folder,
                                         const char* target, const FolderFacts& facts);

// True when a file of this kind, size and time of change is the empty file
// RenameNoReplace claims a new name with where a server renames without hard
// links, as a run stopped before its rename leaves it; the next rename to
// that name replaces it.
bool LooksLikePlaceholder(mode_t mode, off_t size, const timespec& modified);

// A free private name in the folder open on folder, of the kind IsAsideName
// knows; nothing, with errno set, when none can be found.
std::optional<std::string> FreeAsideName(int folder);

// True when name is a private name RenameNoReplace gives a file for an
// instant (".zamblix-aside-PID-N"), which a run killed in that instant leaves.
bool IsAsideName(std::string_view name);

// The private names in the folder open on folder that a stopped run left:
// each whose file is also under another name of the folder is let go of
// (with apply; otherwise only looked at), and the rest, whose file would
// have no other name here, are returned, for the user to be told.
std::vector<std::string> SettleAsideNames(int folder, bool apply);

// Why a rename failed with error, in the words of the conversion code.
conversion::RenameResult RenameResultOf(int error);

// True when target may be a name in target_folder, where source is a name:
// measured in that file system's units, as RenameNoReplace measures it.
bool NameFitsFolder(const char* source, int target_folder, const char* target, long name_max = -1);

}  // namespace platform
