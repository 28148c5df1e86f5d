// What the names of one folder, or of one tree, say of each other: they came
// to the disk the same way, so names certain of a way settle those only
// likely of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "NameRule.h"

namespace conversion {

// The read-through part of a way (its low four bits) where CP437 and CP850
// read the DOS bytes alike: such a name supports either reading, and tells
// neither.
inline constexpr int kTwinsWay = 15;

// A way as NameChoice holds it: sixteen times its origin, plus the code page
// its DOS bytes were read through (a CodePage, or kTwinsWay).
constexpr std::uint8_t MakeWay(int origin, int read_through) {
  return static_cast<std::uint8_t>(origin * 16 + read_through);
}

// A likely name follows its folder when names certain of its way are two at
// least, and as many as every other name beyond ASCII together. Where CP437
// and CP850 read a likely name as two texts, the names only one of them reads
// alike choose. One DOS name among modern ones is judged alone, and modern
// names beside DOS names stay.
class FolderEvidence {
 public:
  void Count(const NameChoice& choice);
  // The new name choice takes: a certain one's, a likely one's where the
  // names of its way (or its twin's) settle it; nothing otherwise.
  const std::optional<std::string>& Settle(const NameChoice& choice) const;

 private:
  static constexpr std::size_t kWays = 256;
  std::array<std::uint64_t, kWays> certain_{};
  std::array<std::uint64_t, kWays> likely_{};
  std::uint64_t judged_ = 0;  // names beyond ASCII

  // The names certain of way, and of the ways that agree with it.
  std::uint64_t Support(std::uint8_t way) const;
  bool Settles(std::uint8_t way) const;
};

}  // namespace conversion
