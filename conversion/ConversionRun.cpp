// RunConversion: the per-entry loop and the refresh that follows it.
#include "ConversionRun.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FolderListing.h"

namespace conversion {

namespace {

// Renames each entry the window lists, stepping its bar once per entry. False
// when the user closed the window meanwhile, which ends the run.
bool RenameEntries(RunWindow& window, FileSystem& file_system, const NameRule& name_rule,
                   const std::string& folder_text) {
  // Shared with the window, not copied, and let go before the list is refilled.
  const std::shared_ptr<const EntryList> entries = window.Entries();
  std::string old_path;  // reused for each entry, as is new_path
  std::string new_path;

  window.SetProgressMax(static_cast<int>(entries->size()));
  for (const std::string_view entry : *entries) {
    window.StepProgress();
    window.ProcessPendingEvents();
    if (window.CloseRequested()) return false;

    // Only the entry is renamed, and both it and its new name must be bare
    // names, so the file never leaves its folder: in a double-byte code page
    // the byte rule can make a lead byte a character of its own, and leave the
    // trail byte after it, perhaps a '\', standing alone.
    const std::optional<std::string> new_name = name_rule.NewName(entry);
    if (!new_name || !file_system.IsBareName(entry) || !file_system.IsBareName(*new_name)) {
      continue;
    }
    old_path.assign(folder_text).append(entry);
    if (!file_system.NamesExistingFile(old_path)) continue;
    new_path.assign(folder_text).append(*new_name);
    file_system.Rename(old_path, new_path);
  }
  return true;
}

}  // namespace

void RunConversion(RunWindow& window, FileSystem& file_system, const NameRule& name_rule) {
  // Taken once: the user may browse elsewhere while events are processed, and
  // the run must not carry on in a folder nobody chose to convert.
  const std::string folder_text = window.FolderText();
  if (!RenameEntries(window, file_system, name_rule, folder_text)) return;
  window.SetProgressPosition(0);

  window.ClearFiles();
  window.FillFiles(ListFiles(file_system, folder_text));
  window.PlayInformationSound();
}

}  // namespace conversion
