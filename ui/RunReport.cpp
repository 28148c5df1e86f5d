// The notice and report texts of a finished run.
#include "RunReport.h"

#include <algorithm>

#include "Dialogs.h"

namespace {

using conversion::LeftName;
using conversion::RenameFailure;

// The names a rename left one file under, each as shown.
std::string ShownNames(const std::vector<std::string>& names) {
  std::string shown;
  for (const std::string& name : names) {
    // Testing the text built so far, not an index, puts the separator before a name only when
    // something precedes it, so the result neither starts nor ends with a comma.
    if (!shown.empty()) shown += ", ";
    shown += widgets::ShownName(name);
  }
  return shown;
}

// Why name kept its old name, as a short clause.
std::string WhyLeft(const LeftName& name) {
  // Each clause follows "name: " in LeftNamesReport, hence the lower case and no full stop. With
  // no default case, a failure that has no case here ends at the detail text below.
  switch (name.why.failure) {
    case RenameFailure::kTargetTaken:
      return "a file named " + widgets::ShownName(name.new_name) + " already exists";
    case RenameFailure::kNameTooLong:
      return "its new name would be too long";
    case RenameFailure::kInvalidName:
      return "its new name is not allowed here";
    case RenameFailure::kNoPermission:
      return "no permission to rename it";
    case RenameFailure::kGone:
      return "it was not found";
    case RenameFailure::kUnderSeveralNames:
      return "it is one file under several names: " + ShownNames(name.why.names);
    case RenameFailure::kMissing:
      return "it is under neither its old name nor its new one, and the conversion stopped here";
    // These two have no fixed wording, so what the rename itself gave as detail is used unchanged.
    case RenameFailure::kRefused:
    case RenameFailure::kNone:
      break;
  }
  return name.why.detail;
}

}  // namespace

// One sentence of counts, without names, for btnConvertClick to announce; the names are in
// LeftNamesReport. With 5 renamed, 2 unchanged and 1 left it reads "Conversion finished, 5
// renamed, 2 left as they are, 1 could not be renamed".
std::string RunEndNotice(const conversion::RunOutcome& outcome) {
  const int left = static_cast<int>(outcome.left.size());
  // Tested before stopped, so when all three counts are zero this sentence is given however the
  // run ended.
  if (outcome.renamed + outcome.unchanged + left == 0) {
    return "Conversion finished, the folder holds no files";
  }
  return (outcome.stopped ? "Conversion stopped when a file went missing, "
                           : "Conversion finished, ") +
         std::to_string(outcome.renamed) + " renamed, " +
         std::to_string(outcome.unchanged) + " left as they are, " + std::to_string(left) +
         " could not be renamed";
}

// Adds up to four parts in a fixed order, each only when it has something to tell; an outcome with
// none of them gives an empty string. btnConvertClick tests the same four conditions before it
// opens the message box, so a part added here needs its condition there too.
std::string LeftNamesReport(const conversion::RunOutcome& outcome) {
  std::string report;
  // A paragraph, after a blank line where the report holds one already.
  const auto paragraph = [&report](const std::string& text) {
    if (!report.empty()) report += "\r\n\r\n";
    report += text;
  };
  // A paragraph of heading and the first kReportedNamesShown of items, a
  // line each as line_of words it, then how many more there are.
  const auto list = [&](const std::string& heading, const auto& items, const auto& line_of) {
    // Callers build their heading even for a count of zero; it is dropped here.
    if (items.empty()) return;
    // This break and the one that starts each item leave a blank line under the heading.
    paragraph(heading + "\r\n");
    // The heading still gives the full count: were the limit 10, 13 items would show 10 lines and
    // "and 3 more".
    const std::size_t shown = std::min(items.size(), std::size_t{kReportedNamesShown});
    for (std::size_t i = 0; i < shown; ++i) report += "\r\n" + line_of(items[i]);
    if (items.size() > shown) report += "\r\nand " + std::to_string(items.size() - shown) + " more";
  };
  const std::size_t left = outcome.left.size();
  list(std::to_string(left) +
           (left == 1 ? " file could not be renamed:" : " files could not be renamed:"),
       outcome.left, [](const LeftName& name) {
         return widgets::ShownName(name.name) + ": " + WhyLeft(name);
       });
  const std::size_t legacy = outcome.legacy.size();
  list(std::to_string(legacy) + (legacy == 1 ? " file still has a name that looks legacy:"
                                             : " files still have names that look legacy:"),
       outcome.legacy, [](const conversion::LegacyName& name) {
         // Shown as the words it likely is, when a reading found any.
         return (!name.likely_name ? widgets::ShownName(name.name) + " (not UTF-8 text)"
                 : name.windows
                     ? widgets::ShownName(*name.likely_name) + " (Windows-1251 name, not certain)"
                     : widgets::ShownName(*name.likely_name) + " (DOS name, not certain)") +
                ": left as it is";
       });
  if (!outcome.read_whole) {
    paragraph("The folder could not be read to its end: files beyond that point may not "
              "have been converted.");
  }
  const std::size_t stranded = outcome.stranded.size();
  list(std::to_string(stranded) +
           (stranded == 1 ? " file was left by a stopped run under a private name, with "
                            "no other name here; give it the name it should have:"
                          : " files were left by a stopped run under private names, with "
                            "no other name here; give each the name it should have:"),
       outcome.stranded, [](const std::string& name) { return widgets::ShownName(name); });
  return report;
}
