// TextNameRule: a name's text and its DOS bytes, judged as DiskNameRule
// judges a UTF-8 name.
#include "TextNameRule.h"

#include <algorithm>

#include "DiskNameRule.h"
#include "FolderEvidence.h"

namespace conversion {

NameChoice TextNameRule::Choose(std::string_view disk_name) const {
  const std::optional<std::u16string> text = text_.Text(disk_name);
  if (!text) return NameChoice::Stays(Evidence::kAgainst);
  // Plain ASCII, and an empty name too, gives the default choice with kNone, so it does not count
  // against its folder as kAgainst would.
  if (std::all_of(text->begin(), text->end(), [](char16_t c) { return c < 0x80; })) return {};
  const std::optional<std::string> dos_bytes = text_.DosBytes(*text);
  // Text the code page cannot hold did not come from DOS bytes read through it, so the name counts
  // as text that stays.
  if (!dos_bytes) return NameChoice::Stays(Evidence::kAgainst);
  const TextVerdict verdict = JudgeText(*text, *dos_bytes);
  std::optional<std::string> new_name;
  if (verdict.origin != NameOrigin::kNone) new_name = text_.DiskName(verdict.new_text);
  // Catches both a verdict without an origin and new text that DiskName gives no name for.
  if (!new_name) return NameChoice::Stays(Evidence::kAgainst);
  return NameChoice::Renamed(std::move(*new_name),
                             verdict.certain ? Evidence::kCertain : Evidence::kLikely,
                             MakeWay(static_cast<int>(verdict.origin), 0));
}

std::string TextNameRule::Explain(std::string_view disk_name) const {
  Explanation explanation;
  const std::optional<std::u16string> text = text_.Text(disk_name);
  if (!text) {
    explanation.outcome = "stays: its bytes spell no text exactly";
  } else {
    const std::optional<std::string> dos_bytes = text_.DosBytes(*text);
    // Unlike Choose, this also judges ASCII names and text without DOS bytes, since only the
    // explanation is wanted here.
    JudgeText(*text, dos_bytes.value_or(std::string()), &explanation);
  }
  return ExplanationText(explanation);
}

std::optional<std::string> TextNameRule::NewName(std::string_view disk_name) const {
  NameChoice choice = Choose(disk_name);
  // A kLikely name needs its folder to settle it, and this answer is for a name judged alone.
  if (choice.evidence != Evidence::kCertain) return std::nullopt;
  return std::move(choice.new_name);
}

}  // namespace conversion
