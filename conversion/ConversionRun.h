// The Convert command's work: rename every listed file in place, then relist.
#pragma once

#include "FileSystem.h"
#include "NameRule.h"
#include "RunWindow.h"

namespace conversion {

// Renames each file the window lists to the name name_rule gives it, stepping the
// progress bar once per entry, then refills the list from disk and plays the
// information sound. Works on the folder text and entries as they stood when it
// started. Refused renames leave their files as they were; nothing is reported.
void RunConversion(RunWindow& window, FileSystem& file_system, const NameRule& name_rule);

}  // namespace conversion
