// The naming rule for a disk whose names are bytes with no code page of their
// own, as on Linux: a name changes only when one reading of it reads clearly
// better as words than the name as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CodePages.h"
#include "NameModel.h"
#include "NameRule.h"

namespace conversion {

// How a name came to be what it is: the reading its new name is made from.
enum class NameOrigin {
  kNone,            // stays byte for byte
  kDos,             // Bulgarian DOS bytes (MIK), raw: the byte rule, written as UTF-8
  kDosRussian,      // Russian DOS bytes (CP866), raw: their CP866 reading
  kDosRead,         // Bulgarian DOS bytes read through a code page into UTF-8
  kDosRussianRead,  // Russian DOS bytes read through a code page into UTF-8
  kWindows,         // raw Windows-1251: its text, written as UTF-8
};

struct NameVerdict {
  NameOrigin origin = NameOrigin::kNone;
  std::string new_name;  // valid UTF-8; empty when the name stays
  // False when the reading won but could be chance, alone: a short word, an
  // acronym, a name that reads as well as letters of another script. Such a
  // name changes only where its folder's other names came the same way.
  bool certain = false;
  // The code page a DOS name was read through into UTF-8, for kDosRead and
  // kDosRussianRead: names of one folder read one way settle each other.
  CodePage read_through = CodePage::kWindows1251;
  bool read_through_twins = false;  // CP437 and CP850 read it alike
  // Where the reading rests on which of CP437 and CP850 read the DOS bytes,
  // and the other gives other words: those, for the folder to choose.
  struct Twin {
    NameOrigin origin;
    CodePage read_through;
    std::string new_name;
  };
  std::optional<Twin> twin;
};

// What the rule weighed for one name, for a person to read: each reading, its
// text and score, and what became of the name and why.
struct Explanation {
  struct Reading {
    std::string way;   // "as it stands", "MIK raw", "CP866 read through CP437", ...
    std::string text;  // in UTF-8
    TextReading score;
  };
  std::vector<Reading> readings;
  std::string outcome;
};

// What disk_name is and the name it is given; explanation, when given, is
// told why.
NameVerdict JudgeName(std::string_view disk_name, Explanation* explanation = nullptr);

// explanation as lines for a terminal, each ending in a line feed.
std::string ExplanationText(const Explanation& explanation);

// The same decision for a name that is text, as on Windows: dos_bytes are the
// bytes text stands for in the code page it was read through (the system's
// ANSI one), empty when it has none there. Its DOS readings are the byte rule's
// (ConvertName, then Windows-1251) and the Russian DOS one (CP866).
struct TextVerdict {
  NameOrigin origin = NameOrigin::kNone;  // kDosRead or kDosRussianRead when it changes
  std::u16string new_text;
  bool certain = false;
};
TextVerdict JudgeText(std::u16string_view text, std::string_view dos_bytes,
                      Explanation* explanation = nullptr);

class DiskNameRule final : public NameRule {
 public:
  // A DOS name in any reading becomes its words in UTF-8, a raw Windows-1251
  // name its text in UTF-8; every other name stays, byte for byte.
  std::optional<std::string> NewName(std::string_view disk_name) const override;
  NameChoice Choose(std::string_view disk_name) const override;
  std::string Explain(std::string_view disk_name) const override;
};

}  // namespace conversion
