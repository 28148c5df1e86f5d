// The dialog code every platform shares: stand-ins for tests, and the folder
// picker's rules around the system's browse dialog.
#include "Dialogs.h"

#include <cassert>

#include "NativeDialogs.h"

namespace widgets {

namespace {

// Keeps three program-wide pointers that the setters fill and later calls read. None of the
// objects is owned here, so each must outlive its use. SelectDirectory checks its start folder
// through one and opens the dialog through another.
SystemDialogs* replacement_dialogs = nullptr;
platform::Folders* dialog_folders = nullptr;
const conversion::NameRule* dialog_name_rule = nullptr;

}  // namespace

void UseFolders(platform::Folders& folders) { dialog_folders = &folders; }

void UseNameRule(const conversion::NameRule& name_rule) { dialog_name_rule = &name_rule; }

std::optional<std::string> LikelyWords(std::string_view name) {
  if (dialog_name_rule == nullptr) return std::nullopt;
  std::optional<std::string> words = dialog_name_rule->Choose(name).new_name;
  // A name the rule leaves as it is counts as no reading, so a result always differs from the name
  // passed in.
  if (words && *words == name) return std::nullopt;
  return words;
}

platform::Folders& DialogFolders() {
  assert(dialog_folders != nullptr && "the program hands the dialogs their folders first");
  return *dialog_folders;
}

SystemDialogs& Dialogs() {
  return replacement_dialogs != nullptr ? *replacement_dialogs : NativeDialogs();
}

void ReplaceDialogs(SystemDialogs* replacement) { replacement_dialogs = replacement; }

bool SelectDirectory(const std::string& caption, std::string& folder) {
  // This happens before the dialog opens, so a folder that does not exist leaves the caller's
  // string empty even when the user then cancels.
  if (!DialogFolders().NamesExistingFolder(folder)) folder.clear();
  const std::optional<std::string> chosen = Dialogs().BrowseForFolder(caption, folder);
  if (!chosen) return false;
  folder = *chosen;
  return true;
}

}  // namespace widgets
