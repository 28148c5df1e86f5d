// AnsiNameText: AnsiText's exact conversions, between wchar_t and char16_t,
// which are the same UTF-16 units on Windows.
#include "AnsiNameText.h"

#include <windows.h>

#include <string>

#include "AnsiText.h"

namespace platform {

namespace {

std::wstring_view AsWide(std::u16string_view text) {
  return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<std::u16string> AnsiNameText::Text(std::string_view disk_name) const {
  const std::optional<std::wstring> wide = ToWideExact(disk_name, program_code_page_);
  if (!wide) return std::nullopt;
  return std::u16string(wide->begin(), wide->end());
}

std::optional<std::string> AnsiNameText::DosBytes(std::u16string_view text) const {
  if (ansi_code_page_ == CP_UTF8) return std::nullopt;
  return ToAnsiExact(AsWide(text), ansi_code_page_);
}

std::optional<std::string> AnsiNameText::DiskName(std::u16string_view text) const {
  return ToAnsiExact(AsWide(text), program_code_page_);
}

}  // namespace platform
