// The naming rule of a system whose names are text, as on Windows: a name
// changes only when one of its DOS readings reads as Cyrillic words, clearly
// better than the name as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "NameRule.h"

namespace conversion {

// What such a system knows of its names: their characters, and the bytes they
// stand for in the code page a DOS program's names were read through (on
// Windows, the ANSI one). Each conversion is exact or nothing.
class NameText {
 public:
  virtual ~NameText() = default;

  // The characters of disk_name.
  virtual std::optional<std::u16string> Text(std::string_view disk_name) const = 0;
  // The bytes text stands for in that code page; nothing when it has none
  // there, or when names never held DOS bytes (a UTF-8 code page).
  virtual std::optional<std::string> DosBytes(std::u16string_view text) const = 0;
  // text as a name the system holds.
  virtual std::optional<std::string> DiskName(std::u16string_view text) const = 0;
};

class TextNameRule final : public NameRule {
 public:
  // text must outlive the rule.
  explicit TextNameRule(const NameText& text) : text_(text) {}

  // A DOS name becomes its words: the byte rule's (ConvertName) where its
  // bytes are MIK, their CP866 reading where they are Russian DOS. Every
  // other name stays, and so does one whose new text the system cannot hold.
  std::optional<std::string> NewName(std::string_view disk_name) const override;
  NameChoice Choose(std::string_view disk_name) const override;
  std::string Explain(std::string_view disk_name) const override;

 private:
  const NameText& text_;
};

}  // namespace conversion
