// AnsiDosRule: the program's bytes to the ANSI code page's, ConvertName, and
// the result read as Windows-1251, each step exact.
#include "AnsiDosRule.h"

#include <windows.h>

#include "AnsiText.h"
#include "NameMapping.h"

namespace platform {

namespace {

constexpr unsigned kWindowsCyrillic = 1251;

}  // namespace

std::optional<std::string> AnsiDosRule::NewName(std::string_view disk_name) const {
  // A DOS byte 0x80..0xBF alone is no UTF-8: under a UTF-8 code page it reached
  // the disk as U+FFFD, and a name's bytes there are never DOS bytes.
  if (ansi_code_page_ == CP_UTF8) return std::nullopt;
  const std::optional<std::wstring> name = ToWideExact(disk_name, program_code_page_);
  if (!name) return std::nullopt;
  const std::optional<std::string> dos_bytes = ToAnsiExact(*name, ansi_code_page_);
  if (!dos_bytes) return std::nullopt;
  const std::string converted = conversion::ConvertName(*dos_bytes);
  if (converted == *dos_bytes) return std::nullopt;
  const std::optional<std::wstring> letters = ToWideExact(converted, kWindowsCyrillic);
  if (!letters) return std::nullopt;
  return ToAnsiExact(*letters, program_code_page_);
}

}  // namespace platform
