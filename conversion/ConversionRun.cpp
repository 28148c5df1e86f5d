// RunConversion: the per-entry loop and the refresh that follows it.
#include "ConversionRun.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteBlocks.h"
#include "FolderEvidence.h"
#include "FolderListing.h"

namespace conversion {

namespace {

// Entries are named a batch at a time, ahead of the batch's renames, and
// copied together: naming is the run's own work, and done between two system
// calls it would find none of its tables, nor the entries, still in the
// processor's caches.
constexpr std::size_t kNamedAhead = 256;

// A batch of entries in list order, each copied next to the one before, with
// what the rule chose for it.
class NamedBatch {
 public:
  // Copies and names entries [begin, end), each fetched a few entries ahead
  // of its turn: in list order they lie far apart.
  void Name(const EntryList& entries, std::size_t begin, std::size_t end,
            const NameRule& name_rule) {
    bytes_.clear();
    ends_.clear();
    choices_.clear();
    constexpr std::size_t kFetchedAhead = ByteBlocks::kFetchedAhead;
    for (std::size_t i = begin; i < std::min(begin + kFetchedAhead, end); ++i) entries.Prefetch(i);
    for (std::size_t i = begin; i < end; ++i) {
      if (i + kFetchedAhead < end) entries.Prefetch(i + kFetchedAhead);
      const std::string_view entry = entries[i];
      bytes_.append(entry);
      ends_.push_back(bytes_.size());
      choices_.push_back(name_rule.Choose(entry));
    }
  }

  std::string_view Entry(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(bytes_).substr(begin, ends_[i] - begin);
  }
  NameChoice& Choice(std::size_t i) { return choices_[i]; }

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;
  std::vector<NameChoice> choices_;
};

// A name that may follow its folder, kept until the whole folder is judged.
struct LikelyName {
  std::string entry;
  NameChoice choice;
};

// Renames entries of one folder and records what became of each.
class EntryRenamer {
 public:
  EntryRenamer(FileSystem& file_system, const std::string& folder_text, RunOutcome& outcome)
      : file_system_(file_system), folder_text_(folder_text), outcome_(outcome) {}

  // Only the entry is renamed, and both it and its new name must be bare
  // names, so the file never leaves its folder: in a double-byte code page
  // the byte rule can make a lead byte a character of its own, and leave
  // the trail byte after it, perhaps a '\', standing alone.
  void Rename(std::string_view entry, std::string& new_name) {
    old_path_.assign(folder_text_).append(entry);
    RenameResult result;
    if (!file_system_.IsBareName(entry) || !file_system_.IsBareName(new_name)) {
      result.failure = RenameFailure::kInvalidName;
    } else if (!file_system_.NamesExistingFile(old_path_)) {
      result.failure = RenameFailure::kGone;
    } else {
      new_path_.assign(folder_text_).append(new_name);
      result = file_system_.Rename(old_path_, new_path_);
    }
    if (result) {
      ++outcome_.renamed;
    } else {
      if (result.failure == RenameFailure::kMissing) outcome_.stopped = true;
      outcome_.left.push_back({std::string(entry), std::move(new_name), std::move(result)});
    }
  }

  // Whether entry, which keeps its name, is a file: the line an empty folder
  // shows is none, unless one has its name.
  bool IsFile(std::string_view entry, std::size_t entries) {
    if (entry != kNoFilesEntry || entries != 1) return true;
    old_path_.assign(folder_text_).append(entry);
    return file_system_.NamesExistingFile(old_path_);
  }

 private:
  FileSystem& file_system_;
  const std::string& folder_text_;
  RunOutcome& outcome_;
  std::string old_path_;  // reused for each entry, as is new_path_
  std::string new_path_;
};

// Renames each entry the window lists, stepping its bar once per entry, and
// records what became of it. A name the rule finds only likely is renamed
// after the rest, where the folder's other names settle it. False when the
// user closed the window meanwhile, which ends the run.
bool RenameEntries(RunWindow& window, FileSystem& file_system, const NameRule& name_rule,
                   const std::string& folder_text, RunOutcome& outcome) {
  // Shared with the window, not copied, and let go before the list is refilled.
  const std::shared_ptr<const EntryList> entries = window.Entries();
  NamedBatch batch;
  EntryRenamer renamer(file_system, folder_text, outcome);
  FolderEvidence evidence;
  std::vector<LikelyName> likely;

  window.SetProgressMax(static_cast<int>(entries->size()));
  for (std::size_t begin = 0; begin < entries->size() && !outcome.stopped; begin += kNamedAhead) {
    const std::size_t end = std::min(begin + kNamedAhead, entries->size());
    batch.Name(*entries, begin, end, name_rule);
    for (std::size_t i = 0; i < end - begin && !outcome.stopped; ++i) {
      window.StepProgress();
      window.ProcessPendingEvents();
      if (window.CloseRequested()) return false;

      const std::string_view entry = batch.Entry(i);
      NameChoice& choice = batch.Choice(i);
      evidence.Count(choice);
      if (choice.evidence == Evidence::kLikely) {
        likely.push_back({std::string(entry), std::move(choice)});
      } else if (choice.new_name) {
        renamer.Rename(entry, *choice.new_name);
      } else if (renamer.IsFile(entry, entries->size())) {
        ++outcome.unchanged;
        if (choice.unreadable) outcome.legacy.push_back({std::string(entry), std::nullopt, false});
      }
    }
  }
  for (LikelyName& name : likely) {
    if (outcome.stopped) break;
    std::optional<std::string> new_name = evidence.Settle(name.choice);
    if (new_name) {
      renamer.Rename(name.entry, *new_name);
    } else {
      ++outcome.unchanged;
      outcome.legacy.push_back(
          {std::move(name.entry), std::move(name.choice.new_name), name.choice.windows_text});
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
  const bool listed_whole = window.ListedWhole();
  // A run stopped halfway through a rename may have left a file under a
  // private name too: such names go, and files under one alone are told of.
  outcome.stranded = file_system.SettleLeftovers(folder_text);
  if (!RenameEntries(window, file_system, name_rule, folder_text, outcome)) return std::nullopt;
  window.SetProgressPosition(0);

  window.ClearFiles();
  window.FillFiles(ListFiles(file_system, folder_text, &outcome.read_whole,
                            [&](std::size_t files) { window.Relisting(files); }));
  // Files beyond where the list the run went through broke off were never
  // looked at, whatever the new list holds.
  outcome.read_whole = outcome.read_whole && listed_whole;
  // A run that left names ends with the report of them, and its sound.
  if (outcome.left.empty() && outcome.legacy.empty() && outcome.stranded.empty() &&
      outcome.read_whole) {
    window.PlayInformationSound();
  }
  return outcome;
}

}  // namespace conversion
