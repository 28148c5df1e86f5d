// The notice and report texts of a finished run.
#include "RunReport.h"

#include <algorithm>

#include "Dialogs.h"

namespace {

using conversion::LeftName;
using conversion::RenameFailure;

// The names a rename left one file under, each as shown.
std::string ShownNames(std::string_view joined) {
  std::string shown;
  for (std::size_t start = 0; start <= joined.size();) {
    const std::size_t end = std::min(joined.find('/', start), joined.size());
    if (!shown.empty()) shown += ", ";
    shown += widgets::ShownName(std::string(joined.substr(start, end - start)));
    start = end + 1;
  }
  return shown;
}

// Why name kept its old name, as a short clause.
std::string WhyLeft(const LeftName& name) {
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
      return "it is one file under several names: " + ShownNames(name.why.detail);
    case RenameFailure::kMissing:
      return "it is under neither its old name nor its new one, and the conversion stopped here";
    case RenameFailure::kRefused:
    case RenameFailure::kNone:
      break;
  }
  return name.why.detail;
}

}  // namespace

std::string RunEndNotice(const conversion::RunOutcome& outcome) {
  const int left = static_cast<int>(outcome.left.size());
  if (outcome.renamed + outcome.unchanged + left == 0) {
    return "Conversion finished, the folder holds no files";
  }
  return (outcome.stopped ? "Conversion stopped when a file went missing, "
                           : "Conversion finished, ") +
         std::to_string(outcome.renamed) + " renamed, " +
         std::to_string(outcome.unchanged) + " left as they are, " + std::to_string(left) +
         " could not be renamed";
}

std::string LeftNamesReport(const conversion::RunOutcome& outcome) {
  std::string report;
  const int left = static_cast<int>(outcome.left.size());
  if (left > 0) {
    report = std::to_string(left) +
             (left == 1 ? " file could not be renamed:" : " files could not be renamed:") + "\r\n";
    const int shown = std::min(left, kReportedNamesShown);
    for (int i = 0; i < shown; ++i) {
      const LeftName& name = outcome.left[i];
      report += "\r\n" + widgets::ShownName(name.name) + ": " + WhyLeft(name);
    }
    if (left > shown) report += "\r\nand " + std::to_string(left - shown) + " more";
  }
  const int legacy = static_cast<int>(outcome.legacy.size());
  if (legacy > 0) {
    if (!report.empty()) report += "\r\n\r\n";
    report += std::to_string(legacy) +
              (legacy == 1 ? " file still has a name that looks legacy:"
                           : " files still have names that look legacy:") +
              "\r\n";
    const int shown = std::min(legacy, kReportedNamesShown);
    for (int i = 0; i < shown; ++i) {
      const conversion::LegacyName& name = outcome.legacy[i];
      // Shown as the words it likely is, when a reading found any.
      report += "\r\n" +
                (!name.likely_name ? widgets::ShownName(name.name) + " (not UTF-8 text)"
                 : name.windows    ? widgets::ShownName(*name.likely_name) +
                                      " (Windows-1251 name, not certain)"
                                   : widgets::ShownName(*name.likely_name) +
                                      " (DOS name, not certain)") +
                ": left as it is";
    }
    if (legacy > shown) report += "\r\nand " + std::to_string(legacy - shown) + " more";
  }
  if (!outcome.read_whole) {
    if (!report.empty()) report += "\r\n\r\n";
    report += "The folder could not be read to its end: files beyond that point may not "
              "have been converted.";
  }
  const int stranded = static_cast<int>(outcome.stranded.size());
  if (stranded > 0) {
    if (!report.empty()) report += "\r\n\r\n";
    report += std::to_string(stranded) +
              (stranded == 1 ? " file was left by a stopped run under a private name, with "
                               "no other name here; give it the name it should have:"
                             : " files were left by a stopped run under private names, with "
                               "no other name here; give each the name it should have:") +
              "\r\n";
    const int shown = std::min(stranded, kReportedNamesShown);
    for (int i = 0; i < shown; ++i) report += "\r\n" + widgets::ShownName(outcome.stranded[i]);
    if (stranded > shown) report += "\r\nand " + std::to_string(stranded - shown) + " more";
  }
  return report;
}
