// RunConversion: the per-entry loop and the refresh that follows it.
#include "ConversionRun.h"

#include <utility>

#include "FolderListing.h"

namespace conversion {

namespace {

// Renames each entry the window lists, stepping its bar once per entry, and
// records what became of it. False when the user closed the window meanwhile,
// which ends the run.
bool RenameEntries(RunWindow& window, FileSystem& file_system, const NameRule& name_rule,
                   const std::string& folder_text, RunOutcome& outcome) {
  // Copied once, and dropped before the list is refilled.
  const int entry_count = window.EntryCount();
  std::vector<std::string> entries;
  entries.reserve(entry_count);
  for (int i = 0; i < entry_count; ++i) entries.push_back(window.Entry(i));

  window.SetProgressMax(entry_count);
  for (std::string& entry : entries) {
    window.StepProgress();
    window.ProcessPendingEvents();
    if (window.CloseRequested()) return false;

    std::optional<std::string> new_name = name_rule.NewName(entry);
    const std::string old_path = folder_text + entry;
    if (!new_name) {
      // The line an empty folder shows is no file, unless one has its name.
      if (entry != kNoFilesEntry || entry_count != 1 || file_system.NamesExistingFile(old_path)) {
        ++outcome.unchanged;
      }
      continue;
    }
    // Only the entry is renamed, and both it and its new name must be bare
    // names, so the file never leaves its folder: in a double-byte code page
    // the byte rule can make a lead byte a character of its own, and leave the
    // trail byte after it, perhaps a '\', standing alone.
    RenameResult result;
    if (!file_system.IsBareName(entry) || !file_system.IsBareName(*new_name)) {
      result.failure = RenameFailure::kInvalidName;
    } else if (!file_system.NamesExistingFile(old_path)) {
      result.failure = RenameFailure::kGone;
    } else {
      result = file_system.Rename(old_path, folder_text + *new_name);
    }
    if (result) {
      ++outcome.renamed;
    } else {
      outcome.left.push_back({std::move(entry), std::move(*new_name), std::move(result)});
    }
  }
  return true;
}

}  // namespace

std::optional<RunOutcome> RunConversion(RunWindow& window, FileSystem& file_system,
                                        const NameRule& name_rule) {
  // Taken once: the user may browse elsewhere while events are processed, and
  // the run must not carry on in a folder nobody chose to convert.
  const std::string folder_text = window.FolderText();
  RunOutcome outcome;
  if (!RenameEntries(window, file_system, name_rule, folder_text, outcome)) return std::nullopt;
  window.SetProgressPosition(0);

  window.ClearFiles();
  window.FillFiles(ListFiles(file_system, folder_text));
  // A run that left names ends with the report of them, and its sound.
  if (outcome.left.empty()) window.PlayInformationSound();
  return outcome;
}

}  // namespace conversion
