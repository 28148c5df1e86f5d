// The naming rule a user chooses by saying how a folder's names reached the
// disk: every name that has that reading and is not text already becomes it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CodePages.h"
#include "DosReadings.h"
#include "NameRule.h"
#include "TextNameRule.h"

namespace conversion {

// How the user says names reached the disk.
struct NamesReading {
  std::optional<DosLayout> dos;  // DOS bytes, in MIK or CP866
  // Raw bytes of this code page where dos is nothing; where dos is set, the
  // code page those DOS bytes were read through into UTF-8, or nothing for raw.
  std::optional<CodePage> code_page;
};

// The reading a name of --from names: mik, cp866, cp1251, koi8-r, koi8-u,
// iso-8859-5, or mik or cp866 read through cp1251, cp437 or cp850, as
// "mik/cp437"; nothing for any other.
std::optional<NamesReading> ParseNamesReading(std::string_view name);

class ReadingRule final : public NameRule {
 public:
  // Names are bytes, as on Linux; or text, as on Windows, where text says
  // what they stand for (then only DOS bytes, read through the system's code
  // page, are a reading).
  ReadingRule(NamesReading reading, const NameText* text)
      : reading_(reading), text_(text) {}

  std::optional<std::string> NewName(std::string_view disk_name) const override;

 private:
  NamesReading reading_;
  const NameText* text_;
};

}  // namespace conversion
