// What each backend gives the dialog code that every platform shares.
#pragma once

#include <string>

#include "Dialogs.h"

namespace widgets {

// The system's own dialogs and sounds.
SystemDialogs& NativeDialogs();

// The folders handed to the dialogs (UseFolders).
platform::Folders& DialogFolders();

}  // namespace widgets
