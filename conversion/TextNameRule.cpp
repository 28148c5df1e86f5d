// TextNameRule: a name's text and its DOS bytes, judged as DiskNameRule
// judges a UTF-8 name.
#include "TextNameRule.h"

#include "DiskNameRule.h"

namespace conversion {

std::optional<std::string> TextNameRule::NewName(std::string_view disk_name) const {
  const std::optional<std::u16string> text = text_.Text(disk_name);
  if (!text) return std::nullopt;
  const std::optional<std::string> dos_bytes = text_.DosBytes(*text);
  if (!dos_bytes) return std::nullopt;
  const TextVerdict verdict = JudgeText(*text, *dos_bytes);
  if (verdict.origin == NameOrigin::kNone || !verdict.certain) return std::nullopt;
  return text_.DiskName(verdict.new_text);
}

}  // namespace conversion
