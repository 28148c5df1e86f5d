// What each backend gives the dialog code that every platform shares.
#pragma once

#include <string>

#include "Dialogs.h"

namespace widgets {

// The system's own dialogs and sounds.
SystemDialogs& NativeDialogs();

// True when folder, a path's bytes, names an existing folder.
bool NamesExistingFolder(const std::string& folder);

}  // namespace widgets
