// The dialog code every platform shares: stand-ins for tests, and the folder
// picker's rules around the system's browse dialog.
#include "Dialogs.h"

#include "NativeDialogs.h"

namespace widgets {

namespace {

SystemDialogs* replacement_dialogs = nullptr;

}  // namespace

SystemDialogs& Dialogs() {
  return replacement_dialogs != nullptr ? *replacement_dialogs : NativeDialogs();
}

void ReplaceDialogs(SystemDialogs* replacement) { replacement_dialogs = replacement; }

bool SelectDirectory(const std::string& caption, std::string& folder) {
  if (!NamesExistingFolder(folder)) folder.clear();
  const std::optional<std::string> chosen = Dialogs().BrowseForFolder(caption, folder);
  if (!chosen) return false;
  folder = *chosen;
  return true;
}

}  // namespace widgets
