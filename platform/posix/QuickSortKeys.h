// Sort keys for the names most folders hold, made from a table of weights
// rather than by the collator: each character of such a name is one letter,
// digit or sign the collator gives one primary weight (and perhaps accents),
// so that comparing the names comes down to comparing those weights in turn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct UCollator;

namespace platform {

class QuickSortKeys {
 public:
  // Weighs the characters names are mostly made of as collator orders them
  // at secondary strength; a collator with settings that order strings other
  // than weight by weight (backward accents, numbers, ignorable signs, a case
  // level) leaves the table empty.
  explicit QuickSortKeys(const UCollator* collator);

  // Appends to keys the quick key of disk_name (shown as ShowName shows it)
  // and returns true when every character of it is in the table. Quick keys
  // compare bytewise as the collator compares the names, equal exactly where
  // it calls them equal; they are not comparable with the collator's keys.
  // False, appending nothing, for any other name.
  bool Append(std::string_view disk_name, std::string& keys) const;

 private:
  // What one character contributes to a key: its primary weight's rank, and
  // the ranks of its secondary weights (0 the lowest), in the order the
  // collator compares them.
  struct Weights {
    std::uint16_t primary = 0;  // rank from 1; 0: not in the table
    std::uint8_t secondary_count = 0;
    std::array<std::uint8_t, 3> secondaries{};
    bool ends_contraction = false;  // the last of a contraction's characters
  };

  const Weights* WeightsOf(char32_t character) const;
  // Whether text[0, length) ends in a contraction.
  bool EndsContraction(const char16_t* text, std::size_t length) const;

  static constexpr char32_t kBlockEnd = 0x500;  // Latin, Greek and Cyrillic letters below
  static constexpr char32_t kPunctuationBegin = 0x2000;
  static constexpr char32_t kPunctuationEnd = 0x2130;  // dashes, quotes, €, №, ™

  std::array<Weights, kBlockEnd> letters_{};
  std::array<Weights, kPunctuationEnd - kPunctuationBegin> punctuation_{};
  std::array<Weights, 0x80> legacy_high_{};  // bytes 0x80-0xFF of a legacy name, read as ShowName does
  std::array<char16_t, 0x80> legacy_characters_{};  // what those bytes read as
  std::vector<std::u16string> contractions_;        // those made of weighed characters only
  bool wide_primaries_ = false;                     // ranks take two bytes: more than 253 primaries
};

}  // namespace platform
