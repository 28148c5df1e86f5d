// The file system of the platform the program was built for, and the rule
// that names its files.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "FileSystem.h"
#include "Folders.h"
#include "NameRule.h"
#include "TextNameRule.h"

namespace platform {

std::unique_ptr<conversion::FileSystem> MakeSystemFileSystem();

// The rule that gives the names of that file system's files their new names.
const conversion::NameRule& SystemNameRule();

// What the system knows of its names as text, where names are text
// (Windows); nothing where they are bytes (Linux).
const conversion::NameText* SystemNameText();

// That file system's folders, for the dialogs; it lives as long as the program.
Folders& SystemFolders();

// The current folder's full path with its trailing separator, in the
// program's bytes: the folder an empty folder text lists. Nothing when it
// cannot be told or has no exact form in those bytes.
std::optional<std::string> CurrentFolderText();

}  // namespace platform
