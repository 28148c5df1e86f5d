// The Convert command's work: rename every listed file in place, then relist.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "NameRule.h"
#include "RunWindow.h"

namespace conversion {

// A listed name the run meant to change that kept its old name, and why.
struct LeftName {
  std::string name;      // as listed
  std::string new_name;  // the name the rule gave it
  RenameResult why;
};

// A name left as it is that still looks like a legacy name: one a reading
// was not sure of, or bytes that are no text.
struct LegacyName {
  std::string name;                       // as listed
  std::optional<std::string> likely_name;  // the words a reading found, if any
  bool windows = false;                   // that reading is raw Windows-1251, not DOS
};

// What became of the names a run went through.
struct RunOutcome {
  int renamed = 0;             // files that took their new names
  int unchanged = 0;           // files whose names the rule leaves as they are
  std::vector<LeftName> left;  // the rest, in the order they were listed
  // Of the unchanged, those that still look legacy, in the order judged.
  std::vector<LegacyName> legacy;
  // Files a stopped run left under a private name alone, found in the folder.
  std::vector<std::string> stranded;
  // False when the list the run went through, or the folder read again
  // after it, broke off partway: files beyond that point may not have been
  // converted.
  bool read_whole = true;
  // True when a file was found under neither its old name nor its new one,
  // which ended the renames there: the file system may be losing files.
  bool stopped = false;
};

// Renames each file the window lists to the name name_rule gives it, stepping the
// progress bar once per entry, then refills the list from disk and, when no
// name was left and none still looks legacy, plays the information sound. Works on the folder text and
// entries as they stood when it started. Returns what became of the names, or
// nothing when the user closed the window, which ends the run at once.
std::optional<RunOutcome> RunConversion(RunWindow& window, FileSystem& file_system,
                                        const NameRule& name_rule);

}  // namespace conversion
