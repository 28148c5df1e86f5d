// Windows-1251 presentation of disk names and the UTF-8 form of ANSI names.
#include <gtest/gtest.h>

#include "AnsiCodePage.h"

namespace platform {
namespace {

const AnsiCodePage& cp = AnsiCodePage::Windows1251();

struct PresentCase {
  const char* disk_name;
  const char* presented;
};

class PresentName : public testing::TestWithParam<PresentCase> {};

void PrintTo(const PresentCase& c, std::ostream* out) {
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

TEST_P(PresentName, ShowsTheNameInWindows1251) {
  EXPECT_EQ(cp.Present(GetParam().disk_name), GetParam().presented);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PresentName,
    testing::Values(PresentCase{"plain.txt", "plain.txt"},
                    PresentCase{"Привет.txt", "\xCF\xF0\xE8\xE2\xE5\xF2.txt"},
                    PresentCase{"ЁёЄєЇїЎў", "\xA8\xB8\xAA\xBA\xAF\xBF\xA1\xA2"},
                    PresentCase{"№ – €", "\xB9 \x96 \x88"},
                    // Characters Windows-1251 lacks read as '?', one per character.
                    PresentCase{"日本.txt", "??.txt"}, PresentCase{"a😀b", "a?b"},
                    PresentCase{"Łódź", "??d?"},
                    // Not UTF-8: a legacy name, shown as its bytes.
                    PresentCase{"\x8F\xA0.txt", "\x8F\xA0.txt"},
                    PresentCase{"\xCF\xF0\xE8.txt", "\xCF\xF0\xE8.txt"},
                    PresentCase{"\xC0\xAF", "\xC0\xAF"},            // overlong '/'
                    PresentCase{"\xED\xA0\x80", "\xED\xA0\x80"}));  // encoded surrogate

TEST(AnsiCodePage, Utf8FormOfEveryByteWithAReading) {
  EXPECT_EQ(cp.ToUtf8("abc"), "abc");
  EXPECT_EQ(cp.ToUtf8("\xCF\xE0.txt"), "Па.txt");
  EXPECT_EQ(cp.ToUtf8("\xC0\xDF\xE0\xFF"), "АЯая");
  EXPECT_EQ(cp.ToUtf8("\xA8\xB8"), "Ёё");
  // 0x98 is the one byte Windows-1251 leaves undefined.
  EXPECT_EQ(cp.ToUtf8("a\x98"), std::nullopt);
}

TEST(AnsiCodePage, PresentingTheUtf8FormGivesTheBytesBack) {
  for (int byte = 0x20; byte < 256; ++byte) {
    const std::string ansi(1, static_cast<char>(byte));
    const std::optional<std::string> utf8 = cp.ToUtf8(ansi);
    if (byte == 0x98) continue;
    ASSERT_TRUE(utf8) << "byte " << byte;
    EXPECT_EQ(cp.Present(*utf8), ansi) << "byte " << byte;
  }
}

TEST(AnsiCodePage, Utf16ReadingForCollation) {
  std::u16string utf16 = u"left over";
  cp.ReadInto("a\xC0\xFF", utf16);
  EXPECT_EQ(utf16, u"aАя");
  cp.ReadInto("\x98", utf16);
  EXPECT_EQ(utf16, u"\uFFFD");
}

}  // namespace
}  // namespace platform
