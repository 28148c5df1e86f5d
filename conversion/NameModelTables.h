// The letter model's tables, made by scripts/train-name-model.py from word
// lists: costs in half bits, each stored as one character of kCostLevels.
#pragma once

#include <cstddef>

namespace conversion::name_model {

// The letters each model knows, in its table's order; after them come one
// symbol for any other letter of the script, then the word boundary.
extern const char16_t kCyrillicLetters[];
extern const char16_t kLatinLetters[];
extern const char kCostLevels[];

inline constexpr std::size_t kCyrillicSymbols = 37 + 2;
inline constexpr std::size_t kLatinSymbols = 72 + 2;

// Cyrillic: a letter after two others, [(first * n + second) * n + next].
extern const char kCyrillicTrigrams[];
// Latin: a letter after another, [previous * n + next].
extern const char kLatinBigrams[];

}  // namespace conversion::name_model
