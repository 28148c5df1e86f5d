// RunConversion: the per-entry loop and the refresh that follows it.
#include "ConversionRun.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "FolderListing.h"

namespace conversion {

namespace {

// Renames each entry the window lists, stepping its bar once per entry, and
// records what became of it. False when the user closed the window meanwhile,
// which ends the run.
bool RenameEntries(RunWindow& window, FileSystem& file_system, const NameRule& name_rule,
                   const std::string& folder_text, RunOutcome& outcome) {
  // Shared with the window, not copied, and let go before the list is refilled.
  const std::shared_ptr<const EntryList> entries = window.Entries();
  std::string old_path;  // reused for each entry, as is new_path
  std::string new_path;

  window.SetProgressMax(static_cast<int>(entries->size()));
  for (const std::string_view entry : *entries) {
    window.StepProgress();
    window.ProcessPendingEvents();
    if (window.CloseRequested()) return false;

    std::optional<std::string> new_name = name_rule.NewName(entry);
    old_path.assign(folder_text).append(entry);
    if (!new_name) {
      // The line an empty folder shows is no file, unless one has its name.
      if (entry != kNoFilesEntry || entries->size() != 1 ||
          file_system.NamesExistingFile(old_path)) {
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
      new_path.assign(folder_text).append(*new_name);
      result = file_system.Rename(old_path, new_path);
    }
    if (result) {
      ++outcome.renamed;
    } else {
      outcome.left.push_back({std::string(entry), std::move(*new_name), std::move(result)});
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
