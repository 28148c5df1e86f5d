// What each backend gives the dialog code that every platform shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Dialogs.h"

namespace widgets {

// The system's own dialogs and sounds.
SystemDialogs& NativeDialogs();

// The folders handed to the dialogs (UseFolders).
platform::Folders& DialogFolders();

// The words the naming rule handed to the dialogs (UseNameRule) reads a
// legacy name as; nothing where it reads none, or none was handed.
std::optional<std::string> LikelyWords(std::string_view name);

}  // namespace widgets
