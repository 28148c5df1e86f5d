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

// The names the run could not rename, each as a message box shows it, with
// why, then those it left as they are that still look legacy, each as the
// words it likely is: the first kReportedNamesShown of each, then how many
// more; lines end in CR LF. Empty when there are none.
std::string LeftNamesReport(const conversion::RunOutcome& outcome);
