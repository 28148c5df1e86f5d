// FolderEvidence: counts of names by way, and the rule that settles a likely one.
#include "FolderEvidence.h"

#include "CodePages.h"

namespace conversion {

namespace {

// The ways of DOS bytes read through CP437, CP850, or either alike.
constexpr int kDos437Way = static_cast<int>(CodePage::kDos437);
constexpr int kDos850Way = static_cast<int>(CodePage::kDos850);

bool ReadByTwins(std::uint8_t way) {
  const int read_through = way % 16;
  return read_through == kDos437Way || read_through == kDos850Way || read_through == kTwinsWay;
}

}  // namespace

// A name against only raises judged_, which makes it weigh against every way in Settles; a name of
// no evidence leaves all counts alone.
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


// With 2 names certain through CP437, 1 through CP850 and 3 alike, CP437 has support 5, CP850 4
// and the alike way 6.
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
  // Likely names weigh on neither side: of 7 judged, 3 certain and 2 likely leave 2 others, and
  // the way settles. The subtraction cannot wrap, as Count raises judged_ with each name it puts
  // in either array.
  const std::uint64_t others = judged_ - support - doubtful;
  return support >= 2 && support >= others;
}

// The result refers into choice or to the static kStays, so choice must outlive its use. Every
// name of the folder is to be counted first, since later counts can change the answer.
const std::optional<std::string>& FolderEvidence::Settle(const NameChoice& choice) const {
  static const std::optional<std::string> kStays;
  switch (choice.evidence) {
    case Evidence::kCertain:
      return choice.new_name;
    case Evidence::kLikely:
      if (choice.twin_name) {
        // Only names one of the two reads alike tell which.
        const std::uint64_t own = certain_[choice.way], twin = certain_[choice.twin_way];
        // With 1 name certain of this way, none of the twin and 1 alike, support is 2 and new_name
        // can win; at 1 against 1 the name stays, however many are alike.
        if (own > twin && Settles(choice.way)) return choice.new_name;
        if (twin > own && Settles(choice.twin_way)) return choice.twin_name;
        return kStays;
      }
      return Settles(choice.way) ? choice.new_name : kStays;
    default:
      return kStays;
  }
}

}  // namespace conversion
