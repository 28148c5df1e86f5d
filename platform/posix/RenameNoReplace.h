// A rename that never replaces an existing name, on every Linux file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "FileSystem.h"

namespace platform {

// Renames source (relative to folder) to target (relative to target_folder),
// unless target exists. True when the file is under target and no longer under
// source; false with errno set when it keeps its old name. name_max is
// target_folder's longest name (fpathconf's _PC_NAME_MAX) where the caller
// knows it, else -1, and it is asked for when needed.
bool RenameNoReplace(int folder, const char* source, int target_folder, const char* target,
                     long name_max = -1);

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
