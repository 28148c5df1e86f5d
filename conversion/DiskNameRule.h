// The naming rule for a disk whose names are bytes with no code page of their
// own, as on Linux: a name changes only when one reading of it reads clearly
// better as words than the name as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
};

// What disk_name is and the name it is given.
NameVerdict JudgeName(std::string_view disk_name);

class DiskNameRule final : public NameRule {
 public:
  // A DOS name in any reading becomes its words in UTF-8, a raw Windows-1251
  // name its text in UTF-8; every other name stays, byte for byte.
  std::optional<std::string> NewName(std::string_view disk_name) const override;
};

}  // namespace conversion
