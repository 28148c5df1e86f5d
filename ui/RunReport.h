// The words a conversion run ends with: the notice a screen reader speaks, and
// the report of the names it left.
#pragma once

#include <string>

#include "ConversionRun.h"

// How many names a report lists before it only counts the rest.
inline constexpr int kReportedNamesShown = 20;

// What the run did, in counts: "Conversion finished, 3 renamed, 1 left as they
// are, 2 could not be renamed".
std::string RunEndNotice(const conversion::RunOutcome& outcome);

// The names the run left, each as a message box shows it, with why, the first kReportedNamesShown of
// them, then how many more; lines end in CR LF. Empty when none was left.
std::string LeftNamesReport(const conversion::RunOutcome& outcome);
