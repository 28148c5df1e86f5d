// What Windows knows of a name's text: the program's bytes to UTF-16 and back,
// and a name's bytes in the system's ANSI code page, each step exact.
#pragma once

#include "TextNameRule.h"

namespace platform {

class AnsiNameText final : public conversion::NameText {
 public:
  // Names are bytes in program_code_page; a DOS program's names reached the
  // disk through ansi_code_page.
  AnsiNameText(unsigned ansi_code_page, unsigned program_code_page)
      : ansi_code_page_(ansi_code_page), program_code_page_(program_code_page) {}

  std::optional<std::u16string> Text(std::string_view disk_name) const override;
  // Nothing under a UTF-8 ANSI code page: a DOS byte 0x80-0xBF alone is no
  // UTF-8, and reached the disk as U+FFFD.
  std::optional<std::string> DosBytes(std::u16string_view text) const override;
  std::optional<std::string> DiskName(std::u16string_view text) const override;

 private:
  unsigned ansi_code_page_;
  unsigned program_code_page_;
};

}  // namespace platform
