// The naming rule of a Windows whose ANSI code page is not Windows-1251: a
// name's bytes in that code page are the DOS bytes that reached the disk, and
// its new name the Windows-1251 letters ConvertName makes of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "NameRule.h"

namespace platform {

class AnsiDosRule final : public conversion::NameRule {
 public:
  // Names are bytes in program_code_page; their DOS bytes those of
  // ansi_code_page.
  AnsiDosRule(unsigned ansi_code_page, unsigned program_code_page)
      : ansi_code_page_(ansi_code_page), program_code_page_(program_code_page) {}

  // Nothing when the name has no form in the ANSI code page or that is UTF-8
  // (it never held DOS bytes), when ConvertName changes none of them, or when
  // the letters they become have no exact form in the program's code page.
  std::optional<std::string> NewName(std::string_view disk_name) const override;

 private:
  unsigned ansi_code_page_;
  unsigned program_code_page_;
};

}  // namespace platform
