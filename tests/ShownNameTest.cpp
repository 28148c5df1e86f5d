// How a name on disk is shown: UTF-8 as itself, anything else as its
// Windows-1251 reading.
#include <gtest/gtest.h>

#include "CodePages.h"

namespace conversion {
namespace {

struct ShowCase {
  const char* disk_name;
  const char16_t* shown;
};

void PrintTo(const ShowCase& c, std::ostream* out) {
  for (const char* byte = c.disk_name; *byte != '\0'; ++byte) {
    const auto value = static_cast<unsigned char>(*byte);
    if (value >= 0x21 && value < 0x7F) {
      *out << *byte;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      *out << "\\x" << kHex[value >> 4] << kHex[value & 0xF];
    }
  }
}

class ShownName : public testing::TestWithParam<ShowCase> {};

TEST_P(ShownName, Utf8AsItselfAnythingElseAsItsWindows1251Reading) {
  std::u16string shown = u"left over";
  ShowName(GetParam().disk_name, shown);
  EXPECT_EQ(shown, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShownName,
    testing::Values(ShowCase{"plain.txt", u"plain.txt"}, ShowCase{"", u""},
                    // Valid UTF-8, whatever Windows-1251 holds of it.
                    ShowCase{"Отчёт №5 – «копия».doc", u"Отчёт №5 – «копия».doc"},
                    ShowCase{"日本.txt", u"日本.txt"}, ShowCase{"a😀b", u"a😀b"},
                    // Not UTF-8: a legacy name, read as Windows-1251.
                    ShowCase{"\x8F\xA0.txt", u"Џ\u00A0.txt"},
                    ShowCase{"\xCF\xF0\xE8\xEC\xE5\xF0", u"Пример"},
                    ShowCase{"\xC0\xAF", u"АЇ"},            // an overlong '/'
                    ShowCase{"\xED\xA0\x80", u"н\u00A0Ђ"},  // an encoded surrogate
                    ShowCase{"\x98\xFF", u"\uFFFDя"}));     // 0x98 has no reading

}  // namespace
}  // namespace conversion
