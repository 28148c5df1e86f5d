// The byte rule behind ConvertName, and the naming rule made of it.
#include "NameMapping.h"

#include "NameRule.h"

namespace conversion {

namespace {

constexpr unsigned char kFirstDosLetter = 0x80;
constexpr unsigned char kLastDosLetter = 0xBF;
constexpr unsigned char kDosToWindowsOffset = 0x40;

}  // namespace

std::string ConvertName(std::string_view text) {
  std::string converted(text.size(), '\0');
  ConvertInto(text, converted.data());
  return converted;
}

void ConvertInto(std::string_view text, char* converted) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto value = static_cast<unsigned char>(text[i]);
    const bool letter = value >= kFirstDosLetter && value <= kLastDosLetter;
    converted[i] = static_cast<char>(letter ? value + kDosToWindowsOffset : value);
  }
}

void FolderEvidence::Count(const NameChoice& choice) {
  switch (choice.evidence) {
    case Evidence::kNone:
      return;
    case Evidence::kCertain:
      ++certain_[choice.way];
      break;
    case Evidence::kLikely:
      ++likely_[choice.way];
      break;
    case Evidence::kAgainst:
      break;
  }
  ++judged_;
}

namespace {

// The ways of DOS bytes read through CP437, CP850, or either alike.
constexpr int kDos437Way = 2, kDos850Way = 3;

bool ReadByTwins(std::uint8_t way) {
  const int read_through = way % 16;
  return read_through == kDos437Way || read_through == kDos850Way || read_through == kTwinsWay;
}

}  // namespace

std::uint64_t FolderEvidence::Support(std::uint8_t way) const {
  if (!ReadByTwins(way)) return certain_[way];
  const int origin = way - way % 16;
  const std::uint64_t both = certain_[origin + kTwinsWay];
  if (way % 16 == kTwinsWay) {
    return both + certain_[origin + kDos437Way] + certain_[origin + kDos850Way];
  }
  return both + certain_[way];
}

bool FolderEvidence::Settles(std::uint8_t way) const {
  const std::uint64_t support = Support(way);
  std::uint64_t doubtful = likely_[way];
  if (ReadByTwins(way)) {
    const int origin = way - way % 16;
    doubtful = likely_[origin + kDos437Way] + likely_[origin + kDos850Way] +
               likely_[origin + kTwinsWay];
  }
  const std::uint64_t others = judged_ - support - doubtful;
  return support >= 2 && support >= others;
}

const std::optional<std::string>& FolderEvidence::Settle(const NameChoice& choice) const {
  static const std::optional<std::string> kStays;
  switch (choice.evidence) {
    case Evidence::kCertain:
      return choice.new_name;
    case Evidence::kLikely:
      if (choice.twin_name) {
        // Only names one of the two reads alike tell which.
        const std::uint64_t own = certain_[choice.way], twin = certain_[choice.twin_way];
        if (own > twin && Settles(choice.way)) return choice.new_name;
        if (twin > own && Settles(choice.twin_way)) return choice.twin_name;
        return kStays;
      }
      return Settles(choice.way) ? choice.new_name : kStays;
    default:
      return kStays;
  }
}

std::optional<std::string> ByteRule::NewName(std::string_view disk_name) const {
  std::string converted = ConvertName(disk_name);
  if (converted == disk_name) return std::nullopt;
  return converted;
}

}  // namespace conversion
