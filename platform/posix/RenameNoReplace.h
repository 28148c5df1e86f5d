// A rename that never replaces an existing name, on every Linux file system.
#pragma once

namespace platform {

// Renames source (relative to folder) to target (relative to target_folder),
// unless target exists. True when the file is under target and no longer under
// source; false with errno set when it keeps its old name.
bool RenameNoReplace(int folder, const char* source, int target_folder, const char* target);

}  // namespace platform
