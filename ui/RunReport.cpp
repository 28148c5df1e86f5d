// The notice and report texts of a finished run.
#include "RunReport.h"

#include <algorithm>

#include "Dialogs.h"

namespace {

using conversion::LeftName;
using conversion::RenameFailure;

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
  return "Conversion finished, " + std::to_string(outcome.renamed) + " renamed, " +
         std::to_string(outcome.unchanged) + " left as they are, " + std::to_string(left) +
         " could not be renamed";
}

std::string LeftNamesReport(const conversion::RunOutcome& outcome) {
  const int left = static_cast<int>(outcome.left.size());
  if (left == 0) return {};
  std::string report =
      std::to_string(left) +
      (left == 1 ? " file could not be renamed:" : " files could not be renamed:") + "\r\n";
  const int shown = std::min(left, kReportedNamesShown);
  for (int i = 0; i < shown; ++i) {
    const LeftName& name = outcome.left[i];
    report += "\r\n" + widgets::ShownName(name.name) + ": " + WhyLeft(name);
  }
  if (left > shown) report += "\r\nand " + std::to_string(left - shown) + " more";
  return report;
}
