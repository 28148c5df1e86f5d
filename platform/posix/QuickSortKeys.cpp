// The table of quick sort keys, asked of the collator once, and keys made
// from it a character at a time.
#include "QuickSortKeys.h"

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "AnsiCodePage.h"

namespace platform {

namespace {

// A name's secondary weights wait here while its primary ones go to the key;
// a longer name takes the collator's way.
constexpr std::size_t kLongestQuickName = 255;

// Every byte of a primary rank is at least this, so that the separator
// sorts below them all.
constexpr std::uint8_t kLowestRankByte = 2;
constexpr char kLevelSeparator = '\x01';
constexpr unsigned kRanksPerByte = 256 - kLowestRankByte;

// Secondary weights are mostly the lowest one, so runs of it are counted in
// a byte, as the collator's own keys do: a run that ends the name by its
// length upwards from kRunAtEnd, one before a higher weight downwards from
// kRunBeforeHigher, so that in both cases a longer run sorts where the
// lowest weight would have put it; kRunMiddle stands for kRunCount more. The
// other weights follow those bytes.
constexpr unsigned kRunAtEnd = 2;
constexpr unsigned kRunCount = 0x21;
constexpr unsigned kRunMiddle = kRunAtEnd + 0x20;
constexpr unsigned kRunBeforeHigher = kRunAtEnd + 0x40;
constexpr unsigned kHigherSecondaries = 255 - kRunBeforeHigher;

// A locale that reads this many strings as one unit is weighed by its collator.
constexpr std::size_t kMostContractions = 64;

// Whether the collator compares two strings by their collation elements'
// primary weights in turn, then their secondary ones in turn, and nothing
// else: the only way a table of weights can stand in for it.
bool ComparesWeightByWeight(const UCollator* collator) {
  UErrorCode status = U_ZERO_ERROR;
  const auto is = [&](UColAttribute attribute, UColAttributeValue value) {
    return ucol_getAttribute(collator, attribute, &status) == value && U_SUCCESS(status);
  };
  return is(UCOL_STRENGTH, UCOL_SECONDARY) && is(UCOL_FRENCH_COLLATION, UCOL_OFF) &&
         is(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE) && is(UCOL_CASE_LEVEL, UCOL_OFF) &&
         is(UCOL_NUMERIC_COLLATION, UCOL_OFF);
}

// One character's collation elements, as far as secondary strength sees them.
struct Elements {
  int primaries = 0;                       // elements with a primary weight
  std::vector<std::uint16_t> secondaries;  // the non-zero secondary weights, in order
};

// Collation elements come in 32-bit halves; a second half, marked by its low
// bits, carries the lower bytes of the weights of the element before it.
constexpr bool IsContinuation(std::uint32_t half) { return (half & 0xC0) == 0xC0; }

std::optional<Elements> ElementsOf(const UCollator* collator, char16_t character) {
  UErrorCode status = U_ZERO_ERROR;
  UCollationElements* iterator = ucol_openElements(collator, &character, 1, &status);
  if (U_FAILURE(status)) return std::nullopt;
  struct Element {
    std::uint32_t primary;
    std::uint16_t secondary;
  };
  std::vector<Element> elements;
  for (;;) {
    const std::int32_t half = ucol_next(iterator, &status);
    if (half == UCOL_NULLORDER || U_FAILURE(status)) break;
    const auto bits = static_cast<std::uint32_t>(half);
    if (IsContinuation(bits) && !elements.empty()) {
      elements.back().primary |= bits >> 16;
      elements.back().secondary |= (bits >> 8) & 0xFF;
      continue;
    }
    elements.push_back({bits & 0xFFFF0000, static_cast<std::uint16_t>(bits & 0xFF00)});
  }
  ucol_closeElements(iterator);
  if (U_FAILURE(status)) return std::nullopt;
  Elements result;
  for (const Element& element : elements) {
    result.primaries += element.primary != 0;
    if (element.secondary != 0) result.secondaries.push_back(element.secondary);
  }
  return result;
}

// The strings the collator reads as one unit (a contraction, or a character
// after a prefix that changes it): code points of each, in UTF-16. Nothing
// when they cannot all be had.
std::optional<std::vector<std::u16string>> Contractions(const UCollator* collator) {
  UErrorCode status = U_ZERO_ERROR;
  struct SetCloser {
    void operator()(USet* set) const { uset_close(set); }
  };
  const std::unique_ptr<USet, SetCloser> contractions(uset_openEmpty());
  ucol_getContractionsAndExpansions(collator, contractions.get(), nullptr, true, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::vector<std::u16string> strings;
  const int32_t count = uset_getItemCount(contractions.get());
  for (int32_t i = 0; i < count; ++i) {
    UChar32 start, end;
    char16_t text[64];
    const int32_t length =
        uset_getItem(contractions.get(), i, &start, &end, text, std::size(text), &status);
    if (U_FAILURE(status)) return std::nullopt;
    if (length > 0) strings.emplace_back(text, length);
  }
  return strings;
}

// The characters names are mostly made of: ASCII's printable ones, Latin-1's
// and Latin Extended-A's, the Cyrillic letters, and everything Windows-1251
// reads a byte as.
std::vector<char16_t> Candidates() {
  std::vector<char16_t> candidates;
  for (char16_t c = 0x20; c < 0x7F; ++c) candidates.push_back(c);
  for (char16_t c = 0xA0; c < 0x180; ++c) candidates.push_back(c);
  for (char16_t c = 0x400; c < 0x460; ++c) candidates.push_back(c);
  candidates.push_back(0x490);
  candidates.push_back(0x491);
  std::u16string shown;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char legacy = static_cast<char>(byte);
    ShowName(std::string_view(&legacy, 1), shown);
    candidates.push_back(shown[0]);
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  return candidates;
}

// The primary rank of each character, from 1: characters the collator calls
// equal at primary strength share one, in its order.
std::vector<std::uint16_t> PrimaryRanks(const UCollator* collator,
                                        const std::vector<char16_t>& characters) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* primary = ucol_clone(collator, &status);
  std::vector<std::uint16_t> ranks(characters.size(), 0);
  if (U_FAILURE(status)) return ranks;
  ucol_setStrength(primary, UCOL_PRIMARY);
  const auto order = [&](char16_t a, char16_t b) { return ucol_strcoll(primary, &a, 1, &b, 1); };
  std::vector<std::size_t> sorted(characters.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
    return order(characters[a], characters[b]) == UCOL_LESS;
  });
  std::uint16_t rank = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i == 0 || order(characters[sorted[i - 1]], characters[sorted[i]]) != UCOL_EQUAL) ++rank;
    ranks[sorted[i]] = rank;
  }
  ucol_close(primary);
  return ranks;
}

}  // namespace

QuickSortKeys::QuickSortKeys(const UCollator* collator) {
  if (!ComparesWeightByWeight(collator)) return;

  // Characters that are one primary weight, with at most a few accents.
  std::vector<char16_t> characters;
  std::vector<Elements> elements;
  for (const char16_t candidate : Candidates()) {
    std::optional<Elements> found = ElementsOf(collator, candidate);
    if (!found || found->primaries != 1 || found->secondaries.empty() ||
        found->secondaries.size() > std::tuple_size_v<decltype(Weights::secondaries)>) {
      continue;
    }
    characters.push_back(candidate);
    elements.push_back(std::move(*found));
  }
  // A contraction all of whose characters are weighed is weighed otherwise
  // where it stands whole: a name that holds one takes the collator's way.
  std::optional<std::vector<std::u16string>> contractions = Contractions(collator);
  if (!contractions) return;
  for (std::u16string& contraction : *contractions) {
    const auto weighed = [&](char16_t c) {
      return std::binary_search(characters.begin(), characters.end(), c);
    };
    if (std::all_of(contraction.begin(), contraction.end(), weighed)) {
      contractions_.push_back(std::move(contraction));
    }
  }
  if (contractions_.size() > kMostContractions) return;

  const std::vector<std::uint16_t> primary_ranks = PrimaryRanks(collator, characters);
  std::vector<std::uint16_t> secondary_values;
  for (const Elements& each : elements) {
    secondary_values.insert(secondary_values.end(), each.secondaries.begin(),
                            each.secondaries.end());
  }
  std::sort(secondary_values.begin(), secondary_values.end());
  secondary_values.erase(std::unique(secondary_values.begin(), secondary_values.end()),
                         secondary_values.end());
  const std::uint16_t most_primaries =
      primary_ranks.empty() ? 0 : *std::max_element(primary_ranks.begin(), primary_ranks.end());
  if (secondary_values.size() > kHigherSecondaries + 1 || most_primaries == 0 ||
      most_primaries >= kRanksPerByte * kRanksPerByte) {
    return;
  }
  wide_primaries_ = most_primaries >= kRanksPerByte;

  std::vector<Weights> by_character(0x10000);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    Weights& weights = by_character[characters[i]];
    weights.primary = primary_ranks[i];
    for (const std::uint16_t secondary : elements[i].secondaries) {
      const auto rank =
          std::lower_bound(secondary_values.begin(), secondary_values.end(), secondary) -
          secondary_values.begin();
      weights.secondaries[weights.secondary_count++] = static_cast<std::uint8_t>(rank);
    }
  }
  for (const std::u16string& contraction : contractions_) {
    by_character[contraction.back()].ends_contraction = true;
  }
  std::copy_n(by_character.begin(), letters_.size(), letters_.begin());
  std::copy_n(by_character.begin() + kPunctuationBegin, punctuation_.size(), punctuation_.begin());
  std::u16string shown;
  for (std::size_t byte = 0x80; byte <= 0xFF; ++byte) {
    const char legacy = static_cast<char>(byte);
    ShowName(std::string_view(&legacy, 1), shown);
    legacy_characters_[byte - 0x80] = shown[0];
    legacy_high_[byte - 0x80] = by_character[shown[0]];
  }
}

const QuickSortKeys::Weights* QuickSortKeys::WeightsOf(char32_t character) const {
  if (character < kBlockEnd) return &letters_[character];
  if (character >= kPunctuationBegin && character < kPunctuationEnd) {
    return &punctuation_[character - kPunctuationBegin];
  }
  return nullptr;
}

bool QuickSortKeys::EndsContraction(const char16_t* text, std::size_t length) const {
  for (const std::u16string& contraction : contractions_) {
    if (contraction.size() <= length && std::u16string_view(text + length - contraction.size(),
                                                            contraction.size()) == contraction) {
      return true;
    }
  }
  return false;
}

bool QuickSortKeys::Append(std::string_view disk_name, std::string& keys) const {
  if (disk_name.size() > kLongestQuickName) return false;
  constexpr std::size_t kMostSecondaries =
      kLongestQuickName * std::tuple_size_v<decltype(Weights::secondaries)>;
  // The key is made here, then appended whole: primary ranks (one or two
  // bytes a character), the separator, then the secondary weights, of which
  // each character may have several but a run of the lowest takes a byte.
  std::array<char, 2 * kLongestQuickName + 1 + kMostSecondaries> key;
  std::size_t key_length = 0;
  std::array<char16_t, kLongestQuickName> text;  // the characters weighed so far
  std::size_t length = 0;
  std::array<std::uint8_t, kMostSecondaries> secondaries;
  std::size_t secondary_count = 0;
  const auto add = [&](char32_t character, const Weights& weights) {
    if (weights.primary == 0) return false;
    text[length++] = static_cast<char16_t>(character);
    if (weights.ends_contraction && EndsContraction(text.data(), length)) return false;
    const unsigned rank = weights.primary;
    if (wide_primaries_)
      key[key_length++] = static_cast<char>(kLowestRankByte + rank / kRanksPerByte);
    key[key_length++] = static_cast<char>(kLowestRankByte + rank % kRanksPerByte);
    for (std::uint8_t i = 0; i < weights.secondary_count; ++i) {
      secondaries[secondary_count++] = weights.secondaries[i];
    }
    return true;
  };

  if (IsValidUtf8(disk_name)) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(disk_name.data());
    const auto size = static_cast<std::int32_t>(disk_name.size());
    for (std::int32_t offset = 0; offset < size;) {
      UChar32 character;
      U8_NEXT_UNSAFE(bytes, offset, character);
      const Weights* weights = WeightsOf(static_cast<char32_t>(character));
      if (weights == nullptr || !add(static_cast<char32_t>(character), *weights)) return false;
    }
  } else {
    for (const char each : disk_name) {
      const auto byte = static_cast<unsigned char>(each);
      if (!(byte < 0x80 ? add(byte, letters_[byte])
                        : add(legacy_characters_[byte - 0x80], legacy_high_[byte - 0x80]))) {
        return false;
      }
    }
  }
  key[key_length++] = kLevelSeparator;
  unsigned run = 0;  // of the lowest secondary weight, not yet written
  const auto end_run = [&](unsigned last_byte) {
    for (--run; run >= kRunCount; run -= kRunCount)
      key[key_length++] = static_cast<char>(kRunMiddle);
    key[key_length++] = static_cast<char>(last_byte);
    run = 0;
  };
  for (std::size_t i = 0; i < secondary_count; ++i) {
    const unsigned rank = secondaries[i];
    if (rank == 0) {
      ++run;
      continue;
    }
    if (run > 0) end_run(kRunBeforeHigher - (run - 1) % kRunCount);
    key[key_length++] = static_cast<char>(kRunBeforeHigher + rank);
  }
  if (run > 0) end_run(kRunAtEnd + (run - 1) % kRunCount);
  keys.append(key.data(), key_length);
  return true;
}

}  // namespace platform
