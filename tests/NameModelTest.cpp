// A reading stopped at a ceiling: below the ceiling it is the whole reading,
// at or above it the cost never understates the whole text's.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CodePages.h"
#include "NameModel.h"

namespace conversion {
namespace {

constexpr CodePage kCodePages[] = {
    CodePage::kWindows1251, CodePage::kDos866,      CodePage::kDos437,
    CodePage::kDos850,      CodePage::kKoi8R,       CodePage::kKoi8U,
    CodePage::kIso8859_5,   CodePage::kMacCyrillic, CodePage::kWindows1252,
};

void ExpectSame(const TextReading& a, const TextReading& b) {
  EXPECT_EQ(a.cost, b.cost);
  EXPECT_EQ(a.cyrillic_evidence, b.cyrillic_evidence);
  EXPECT_EQ(a.longest_cyrillic_word, b.longest_cyrillic_word);
  EXPECT_EQ(a.capitals_only, b.capitals_only);
  EXPECT_EQ(a.misplaced_signs, b.misplaced_signs);
}

// Random names of letters, digits, spaces, dots and bytes above ASCII, read
// through every code page, each judged whole and under ceilings around its
// cost, as text and as bytes read where they lie.
TEST(NameModelTest, ACeilingStopsOnlyAReadingThatReachesIt) {
  std::mt19937 random(20261216);
  const std::string ascii = "abcXYZ019 ._-()";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(1 + random() % 40, '\0');
    for (char& byte : bytes) {
      byte = random() % 3 == 0 ? ascii[random() % ascii.size()]
                               : static_cast<char>(0x80 + random() % 0x80);
    }
    for (const CodePage code_page : kCodePages) {
      const std::u16string text = ReadThrough(bytes, code_page);
      const TextReading whole = ReadText(text);
      ExpectSame(ReadBytes(bytes, code_page), whole);
      for (const int ceiling : {0, 1, whole.cost / 2, whole.cost, whole.cost + 1, whole.cost * 2}) {
        SCOPED_TRACE(testing::Message() << "round " << round << ", ceiling " << ceiling);
        for (const TextReading& stopped :
             {ReadText(text, ceiling), ReadBytes(bytes, code_page, ceiling)}) {
          if (whole.cost < ceiling) {
            ExpectSame(stopped, whole);
          } else {
            EXPECT_GE(stopped.cost, ceiling);
            EXPECT_LE(stopped.cost, whole.cost);
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace conversion
